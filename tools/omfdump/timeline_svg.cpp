/*
 * Draws a composition's TimelineView as a stand-alone SVG string. TimelineToSvg makes a Painter,
 * and its Paint appends to out_ in a fixed order: heading and summary, lane backgrounds, the ruler
 * with its dashed grid lines, each track's lane, and finally the legend. Elements that come later
 * are painted over earlier ones. Horizontal positions come from sample counts through X, which
 * maps 0 to view.lengthSamples onto the width between headerWidth and the right margin. Text
 * passes through Xml for escaping and Fit for cutting to width. Times are labelled in timecode
 * when the view has a usable one, and otherwise as h:mm:ss.mmm.
 */
#include "timeline_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "omfread/json_text.h"

namespace omfdump {
namespace {

using omfread::ItemKind;
using omfread::TimelineItem;
using omfread::TimelineTrack;
using omfread::TransitionShape;

// Lanes start below the 16 px heading at y 24 and the ruler band, which runs from y 40 to 64.
constexpr double kTop = 72; // first lane
// LaneTop adds this gap once per lane; Paint subtracts it once to get the bottom edge of the last
// lane.
constexpr double kLaneGap = 6;
constexpr double kRight = 24;      // margin right of the timeline
// Fit assumes every character is this wide, so the cutting is only approximate for proportional
// fonts.
constexpr double kCharWidth = 6.8; // of the 12 px label font, for cutting labels to fit

// Returns 0 for a zero or negative part, so callers test for a positive rate before dividing.
double RateOf(const omfread::Rational& r) {
    return r.num > 0 && r.den > 0 ? static_cast<double>(r.num) / r.den : 0.0;
}

// Coordinates are written with one decimal: 12.345 becomes "12.3".
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Text content or attribute value: valid UTF-8, XML special characters escaped, control
// characters (which XML 1.0 does not allow) dropped.
std::string Xml(std::string_view raw) {
    // The switch goes byte by byte over the UTF-8 text. Bytes at or above 0x80 pass the unsigned
    // test, so multi-byte characters are kept; carriage return and other control bytes are
    // dropped, while tab and newline are kept.
    const std::string text = omfread::ToUtf8(raw);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n')
                out += c;
        }
    }
    return out;
}

// `text` cut to about `width` pixels, with an ellipsis when cut.
std::string Fit(const std::string& text, double width) {
    // Eight pixels are kept as padding. With less room than two characters the result is "", and
    // callers then skip the text element.
    const double room = width - 8;
    if (room < kCharWidth * 2)
        return {};
    const std::string utf8 = omfread::ToUtf8(text);
    // Count characters, not bytes.
    std::vector<size_t> starts;
    // Records where each character begins, meaning every byte that is not a 10xxxxxx continuation
    // byte.
    for (size_t i = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    // At width 100 the room is 92 and fits is 13. A 20-character text keeps its first 12
    // characters plus the ellipsis, 13 in all. Fits is at least 2 because of the room check above.
    const size_t fits = static_cast<size_t>(room / kCharWidth);
    if (starts.size() <= fits)
        return utf8;
    return utf8.substr(0, starts[fits - 1]) + "\u2026";
}

std::string SecondsText(double seconds) {
    // A negative time is shown as 0, and the value is rounded to milliseconds. 3725.5 s prints
    // "1:02:05.500"; the hours are not padded.
    const int64_t ms = static_cast<int64_t>(std::llround(std::max(0.0, seconds) * 1000));
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

std::string LevelText(double level) {
    // Treats the level as an amplitude ratio: 0.5 gives "-6.0 dB", 2 gives "+6.0 dB", and a level
    // of 0 or below gives "-inf dB".
    if (level <= 0)
        return "-inf dB";
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f dB", 20 * std::log10(level));
    return text;
}

// Builds one SVG document in out_. The geometry is fixed in the constructor from the options and
// the view's length; the options and the view are held by reference for the Painter's lifetime.
class Painter {
  public:
    Painter(const omfread::TimelineView& view, const SvgOptions& options)
        : view_(view), options_(options) {
        // The length is at least 1, so the scale stays finite for an empty timeline. With width
        // 1200 and headerWidth 160, 1016 px are shared out over the samples.
        const double length = static_cast<double>(std::max<int64_t>(1, view.lengthSamples));
        x0_ = options.headerWidth;
        scale_ = (options.width - x0_ - kRight) / length;
        // Falls back to 48000 Hz when the view's sample rate is unusable, so the conversions to
        // seconds never divide by zero.
        sampleRate_ = RateOf(view.sampleRate) > 0 ? RateOf(view.sampleRate) : 48000.0;
    }

    std::string Paint();

  private:
    // Sample count to x pixel: 0 sits at the header's right edge and lengthSamples sits 24 px from
    // the right.
    double X(double samples) const { return x0_ + samples * scale_; }
    // Lane i's top edge is 72 + i * (laneHeight + 6).
    double LaneTop(size_t i) const {
        return kTop + static_cast<double>(i) * (options_.laneHeight + kLaneGap);
    }
    std::string TimeLabel(double samples) const;
    void Ruler(double bottom);
    void Lane(const TimelineTrack& track, size_t index);
    // `textLeft`: where the labels may start (after a transition over the clip's head).
    void Clip(const TimelineItem& item, double left, double right, double textLeft, double top,
              double bottom);
    void LaneBackground(size_t index);
    void Transition(const TimelineItem& item, double top, double bottom);
    void Ramp(double x1, double x2, double top, double bottom, bool in);

    const omfread::TimelineView& view_;
    const SvgOptions& options_;
    double x0_ = 0;
    double scale_ = 1;
    double sampleRate_ = 48000;
    std::string out_;
};

std::string Painter::TimeLabel(double samples) const {
    // Seconds are converted to frames at the timecode's edit rate and added to its start. The 1e-6
    // keeps a product such as 4.9999999 from flooring to the frame before. Without a timecode, or
    // with fps 0 or a bad rate, the label is in seconds.
    const double seconds = samples / sampleRate_;
    if (!view_.timecode || view_.timecode->fps == 0 || RateOf(view_.timecode->editRate) <= 0)
        return SecondsText(seconds);
    const auto& tc = *view_.timecode;
    const int64_t frames =
        tc.start + static_cast<int64_t>(std::floor(seconds * RateOf(tc.editRate) + 1e-6));
    return TimecodeText(frames, tc.fps, tc.drop);
}

void Painter::Ruler(double bottom) {
    const double width = options_.width - x0_ - kRight;
    const double seconds = static_cast<double>(view_.lengthSamples) / sampleRate_;
    // The smallest step that keeps labels about 110 pixels apart.
    const double steps[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,    2,    5,    10,   15,
                            30,   60,   120,  300, 600, 900, 1800, 3600, 7200, 14400};
    // Beyond the table (timelines of days): whole hours.
    double step = std::ceil(seconds * 110 / width / 3600) * 3600;
    for (const double s : steps) {
        if (seconds <= 0 || width * s / seconds >= 110) {
            step = s;
            break;
        }
    }
    out_ += "<g class=\"ruler\">\n";
    out_ += "<rect x=\"" + Num(x0_) + "\" y=\"40\" width=\"" + Num(width) +
            "\" height=\"24\" fill=\"#2f3640\"/>\n";
    // With a timecode, ticks fall on whole frames of it (a step of 5 s at 29.97 fps is 150
    // frames), so the labels read 01:00:05:00 rather than 01:00:04:29.
    const bool timecode =
        view_.timecode && view_.timecode->fps > 0 && RateOf(view_.timecode->editRate) > 0;
    double stepSamples = step * sampleRate_;
    int64_t stepFrames = 0;
    if (timecode) {
        // The step becomes a whole number of timecode frames, at least one, and is converted back
        // to samples at the timecode edit rate. 150 frames at 30000/1001 and 48000 Hz is 240240
        // samples.
        stepFrames = std::max<int64_t>(1, std::llround(step * view_.timecode->fps));
        stepSamples =
            static_cast<double>(stepFrames) * sampleRate_ / RateOf(view_.timecode->editRate);
    }
    const double total = static_cast<double>(view_.lengthSamples);
    // The number of whole steps that fit; the 1e-9 lets an exact multiple count. The loop then
    // draws at most 401 ticks.
    const int64_t count = total > 0 ? static_cast<int64_t>(total / stepSamples + 1e-9) : 0;
    for (int64_t k = 0; k <= std::min<int64_t>(count, 400); ++k) {
        const double samples = static_cast<double>(k) * stepSamples;
        const double x = X(samples);
        // Labels are computed from whole frames, not from samples, so floating-point rounding
        // cannot move them to the previous frame.
        const std::string label = timecode ? TimecodeText(view_.timecode->start + k * stepFrames,
                                                          view_.timecode->fps, view_.timecode->drop)
                                           : SecondsText(samples / sampleRate_);
        out_ += "<line x1=\"" + Num(x) + "\" y1=\"52\" x2=\"" + Num(x) + "\" y2=\"64\" " +
                "stroke=\"#dfe4ea\"/>\n";
        out_ += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(kTop) + "\" x2=\"" + Num(x) + "\" y2=\"" +
                Num(bottom) + "\" stroke=\"#c8ced6\" stroke-dasharray=\"2 3\"/>\n";
        // A label is left out when it would start within 100 px of the right edge and be cut off.
        if (x + 100 < options_.width)
            out_ += "<text x=\"" + Num(x + 3) + "\" y=\"54\" font-size=\"11\" fill=\"#f5f6fa\">" +
                    Xml(label) + "</text>\n";
    }
    out_ += "</g>\n";
}

// For a fade-in, the triangle left of the rising line, where the sound is still quiet, is shaded
// and the line rises from bottom-left to top-right. A fade-out mirrors this.
void Painter::Ramp(double x1, double x2, double top, double bottom, bool in) {
    // The silent part of the fade shaded, and the ramp itself as a line.
    const std::string corner = in ? Num(x1) + "," + Num(bottom) : Num(x2) + "," + Num(bottom);
    out_ += "<polygon points=\"" + Num(x1) + "," + Num(top) + " " + Num(x2) + "," + Num(top) + " " +
            corner + "\" fill=\"#000\" fill-opacity=\"0.35\" class=\"" +
            (in ? "fade-in" : "fade-out") + "\"/>\n";
    out_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(in ? bottom : top) + "\" x2=\"" + Num(x2) +
            "\" y2=\"" + Num(in ? top : bottom) + "\" stroke=\"#fff\" stroke-width=\"1.5\"/>\n";
}

void Painter::Clip(const TimelineItem& item, double left, double right, double textLeft, double top,
                   double bottom) {
    const double x1 = X(left);
    // Very short clips are still drawn at least 1 px wide.
    const double x2 = std::max(X(right), x1 + 1);
    // Text starts 4 px inside the clip, and after any transition over its head, but never outside
    // the clip.
    const double tx = std::clamp(X(textLeft), x1, x2) + 4;
    const bool media = item.media.has_value();
    // The tooltip lines are the clip name, then the media with "(embedded)" or its first locator,
    // then each note.
    std::string title = item.name;
    if (item.media) {
        title += "\nmedia: " + item.media->fileMobName;
        if (item.media->embedded != nullptr)
            title += " (embedded)";
        else if (!item.media->locators.empty())
            title += " (" + item.media->locators.front().text + ")";
    }
    for (const std::string& note : item.notes)
        title += "\n" + note;
    out_ += "<g class=\"clip\">\n<title>" + Xml(title) + "</title>\n";
    out_ += "<rect x=\"" + Num(x1) + "\" y=\"" + Num(top) + "\" width=\"" + Num(x2 - x1) +
            "\" height=\"" + Num(bottom - top) + "\" rx=\"3\" fill=\"" +
            (media ? "#4f7fd6" : "#8c96a3") + "\" stroke=\"" + (media ? "#24478f" : "#5d6670") +
            "\"/>\n";

    // Source clip fades (edit units of the track).
    const double perUnit =
        item.length > 0 ? static_cast<double>(item.lengthSamples) / static_cast<double>(item.length)
                        : 1.0;
    if (item.fadeInLength > 0)
        Ramp(x1, std::min(x2, X(left + item.fadeInLength * perUnit)), top, bottom, true);
    if (item.fadeOutLength > 0)
        Ramp(std::max(x1, X(right - item.fadeOutLength * perUnit)), x2, top, bottom, false);

    // Gain: the envelope when there is one, else the constant level. Unity sits halfway up.
    auto levelY = [&](double level) {
        // The level is clamped to 0..2 and mapped linearly onto the clip's height minus 4 px.
        // Level 2 sits at top+2, level 1 in the middle and level 0 at bottom-2.
        return bottom - std::clamp(level, 0.0, 2.0) / 2.0 * (bottom - top - 4) - 2;
    };
    if (!item.gain.points.empty()) {
        std::string points;
        for (const auto& p : item.gain.points) {
            const double x =
                std::clamp(X(static_cast<double>(item.startSamples) + p.time * perUnit), x1, x2);
            points += Num(x) + "," + Num(levelY(p.value)) + " ";
        }
        out_ += "<polyline class=\"gain\" points=\"" + points +
                "\" fill=\"none\" stroke=\"#ffd23f\" stroke-width=\"1.8\"/>\n";
    } else if (item.gain.constant) {
        const double y = levelY(*item.gain.constant);
        out_ += "<line class=\"gain\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y) + "\" x2=\"" +
                Num(x2) + "\" y2=\"" + Num(y) + "\" stroke=\"#ffd23f\" stroke-width=\"1.5\"/>\n";
    }

    // Fit subtracts 8 from the width, so adding 4 here leaves 4 px of padding on the right.
    const std::string label = Fit(item.name.empty() ? "(no name)" : item.name, x2 - tx + 4);
    if (!label.empty())
        out_ += "<text x=\"" + Num(tx) + "\" y=\"" + Num(top + 14) +
                "\" font-size=\"12\" font-weight=\"bold\" fill=\"#fff\">" + Xml(label) +
                "</text>\n";
    std::string detail;
    if (!media)
        detail = "(no media)";
    // Unity gain, within 1e-6, is not shown in the detail line.
    if (item.gain.constant && std::abs(*item.gain.constant - 1.0) > 1e-6)
        detail += (detail.empty() ? "" : "  ") + LevelText(*item.gain.constant);
    if (item.pan.constant) {
        char pan[32];
        std::snprintf(pan, sizeof pan, "pan %.2f", *item.pan.constant);
        detail += (detail.empty() ? "" : "  ") + std::string(pan);
    }
    // The detail line uses a 10 px font, so it gets 1.15 times the room that Fit's 12 px character
    // width would allow.
    const std::string small = Fit(detail, (x2 - tx + 4) * 1.15);
    if (!small.empty())
        out_ += "<text x=\"" + Num(tx) + "\" y=\"" + Num(top + 27) +
                "\" font-size=\"10\" fill=\"#e8eefc\">" + Xml(small) + "</text>\n";
    out_ += "</g>\n";
}

void Painter::Transition(const TimelineItem& item, double top, double bottom) {
    // A transition covers its whole length; only the segments around a crossfade are trimmed to
    // its cut.
    const double x1 = X(static_cast<double>(item.startSamples));
    const double x2 =
        std::max(X(static_cast<double>(item.startSamples + item.lengthSamples)), x1 + 1);
    const std::string title = std::string(omfread::TransitionShapeName(item.shape)) + ", " +
                              std::to_string(item.lengthSamples) + " samples, " + item.effectId;
    out_ += "<g class=\"transition\">\n<title>" + Xml(title) + "</title>\n";
    switch (item.shape) {
    case TransitionShape::FadeIn:
        Ramp(x1, x2, top, bottom, true);
        break;
    case TransitionShape::FadeOut:
        Ramp(x1, x2, top, bottom, false);
        break;
    case TransitionShape::Crossfade:
        out_ += "<rect class=\"crossfade\" x=\"" + Num(x1) + "\" y=\"" + Num(top) + "\" width=\"" +
                Num(x2 - x1) + "\" height=\"" + Num(bottom - top) +
                "\" fill=\"#1b2a4a\" fill-opacity=\"0.55\"/>\n";
        out_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(top) + "\" x2=\"" + Num(x2) +
                "\" y2=\"" + Num(bottom) + "\" stroke=\"#fff\" stroke-width=\"1.5\"/>\n";
        out_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(bottom) + "\" x2=\"" + Num(x2) +
                "\" y2=\"" + Num(top) + "\" stroke=\"#fff\" stroke-width=\"1.5\"/>\n";
        break;
    case TransitionShape::Other:
        out_ += "<rect x=\"" + Num(x1) + "\" y=\"" + Num(top) + "\" width=\"" + Num(x2 - x1) +
                "\" height=\"" + Num(bottom - top) +
                "\" fill=\"none\" stroke=\"#555\" stroke-dasharray=\"4 2\"/>\n";
        break;
    }
    out_ += "</g>\n";
}

// Spans the full width, header column included, with lanes shaded in alternating colours.
void Painter::LaneBackground(size_t index) {
    out_ += "<rect x=\"0\" y=\"" + Num(LaneTop(index)) + "\" width=\"" +
            std::to_string(options_.width) + "\" height=\"" + std::to_string(options_.laneHeight) +
            "\" fill=\"" + (index % 2 == 0 ? "#f2f4f7" : "#e9ecf1") + "\"/>\n";
}

void Painter::Lane(const TimelineTrack& track, size_t index) {
    const double laneTop = LaneTop(index);
    const double laneBottom = laneTop + options_.laneHeight;
    // Clips and transitions are inset 4 px from the lane's edges.
    const double top = laneTop + 4;
    const double bottom = laneBottom - 4;
    out_ += "<g class=\"track\">\n";
    const std::string name = track.name.empty() ? "(unnamed)" : track.name;
    out_ += "<text class=\"track-name\" x=\"10\" y=\"" + Num(laneTop + 24) +
            "\" font-size=\"13\" font-weight=\"bold\" fill=\"#1e272e\">" +
            Xml(Fit(name, x0_ - 10)) + "</text>\n";
    std::string info;
    if (track.trackId)
        info += "track " + std::to_string(*track.trackId);
    if (track.physicalTrack)
        info += (info.empty() ? "" : " \u00b7 ") + std::string("out ") +
                std::to_string(*track.physicalTrack);
    // The edit rate is always shown; the track number and the output channel only when present.
    info += (info.empty() ? "" : " \u00b7 ") + track.editRate.ToString();
    out_ += "<text x=\"10\" y=\"" + Num(laneTop + 42) + "\" font-size=\"10\" fill=\"#57606f\">" +
            Xml(info) + "</text>\n";

    const std::vector<TimelineItem>& items = track.items;
    // Segments first, transitions over them.
    for (size_t i = 0; i < items.size(); ++i) {
        const TimelineItem& item = items[i];
        if (item.kind == ItemKind::Transition)
            continue;
        double left = static_cast<double>(item.startSamples);
        double right = left + static_cast<double>(item.lengthSamples);
        // Two cross-fading clips meet at the cut point.
        auto cut = [](const TimelineItem& t) {
            return static_cast<double>(t.startSamples) +
                   (t.length > 0 ? static_cast<double>(t.lengthSamples) * t.cutPoint / t.length
                                 : 0.0);
        };
        double textLeft = left;
        // Labels always start after a preceding transition. The clip's edge moves to the cut only
        // for a crossfade, so a clip under a fade keeps its full width.
        if (i > 0 && items[i - 1].kind == ItemKind::Transition) {
            textLeft = static_cast<double>(items[i - 1].startSamples + items[i - 1].lengthSamples);
            if (items[i - 1].shape == TransitionShape::Crossfade)
                left = cut(items[i - 1]);
        }
        if (i + 1 < items.size() && items[i + 1].kind == ItemKind::Transition &&
            items[i + 1].shape == TransitionShape::Crossfade)
            right = cut(items[i + 1]);
        if (item.kind == ItemKind::Clip) {
            Clip(item, left, right, textLeft, top, bottom);
        } else if (!item.notes.empty()) {
            const double x1 = X(left);
            const double x2 = std::max(X(right), x1 + 1);
            out_ += "<g class=\"other\">\n<title>" + Xml(item.notes.front()) + "</title>\n";
            out_ += "<rect x=\"" + Num(x1) + "\" y=\"" + Num(top) + "\" width=\"" + Num(x2 - x1) +
                    "\" height=\"" + Num(bottom - top) +
                    "\" fill=\"none\" stroke=\"#8395a7\" stroke-dasharray=\"4 3\"/>\n";
            const std::string label = Fit(item.notes.front(), x2 - x1);
            if (!label.empty())
                out_ += "<text x=\"" + Num(x1 + 4) + "\" y=\"" + Num(top + 14) +
                        "\" font-size=\"11\" fill=\"#57606f\">" + Xml(label) + "</text>\n";
            out_ += "</g>\n";
        }
    }
    for (const TimelineItem& item : items)
        if (item.kind == ItemKind::Transition)
            Transition(item, top, bottom);
    out_ += "</g>\n";
}

std::string Painter::Paint() {
    const size_t lanes = view_.tracks.size();
    // The bottom edge of the last lane; with no tracks, the lane area has zero height and starts
    // at kTop.
    const double lanesBottom = lanes == 0 ? kTop : LaneTop(lanes) - kLaneGap;
    // Leaves 34 px below the lanes for the legend.
    const double height = lanesBottom + 34;
    const std::string w = std::to_string(options_.width);
    const std::string h = Num(height);
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
            "\" viewBox=\"0 0 " + w + " " + h +
            "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n";
    out_ += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    const double seconds = static_cast<double>(view_.lengthSamples) / sampleRate_;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g Hz", sampleRate_);
    const std::string heading =
        (view_.name.empty() ? std::string("(unnamed composition)") : view_.name);
    out_ += "<text x=\"10\" y=\"24\" font-size=\"16\" font-weight=\"bold\" fill=\"#1e272e\">" +
            Xml(heading) + "</text>\n";
    // The summary after the name (bold 16 px: about 9.5 px a character).
    const double summaryX =
        std::max(x0_, 10 + 9.5 * static_cast<double>(Fit(heading, 1e9).size()) + 16);
    out_ += "<text x=\"" + Num(summaryX) + "\" y=\"24\" font-size=\"12\" fill=\"#57606f\">" +
            Xml(std::to_string(lanes) + (lanes == 1 ? " track, " : " tracks, ") +
                SecondsText(seconds) + ", " + rate + ", starts at " + TimeLabel(0)) +
            "</text>\n";
    for (size_t i = 0; i < lanes; ++i)
        LaneBackground(i);
    // The ruler comes after the backgrounds and before the lanes, so its dashed grid lines run
    // under the clips.
    Ruler(lanesBottom);
    for (size_t i = 0; i < lanes; ++i)
        Lane(view_.tracks[i], i);
    if (lanes == 0)
        out_ += "<text x=\"" + Num(x0_) + "\" y=\"" + Num(kTop + 16) +
                "\" font-size=\"12\" fill=\"#57606f\">no sound tracks</text>\n";
    // Legend.
    const double y = lanesBottom + 22;
    out_ += "<g class=\"legend\" font-size=\"11\" fill=\"#57606f\">\n";
    out_ +=
        "<rect x=\"10\" y=\"" + Num(y - 10) + "\" width=\"18\" height=\"12\" fill=\"#4f7fd6\"/>";
    out_ += "<text x=\"32\" y=\"" + Num(y) + "\">clip</text>\n";
    out_ +=
        "<rect x=\"70\" y=\"" + Num(y - 10) + "\" width=\"18\" height=\"12\" fill=\"#8c96a3\"/>";
    out_ += "<text x=\"92\" y=\"" + Num(y) + "\">clip without media</text>\n";
    out_ += "<line x1=\"210\" y1=\"" + Num(y + 2) + "\" x2=\"228\" y2=\"" + Num(y - 10) +
            "\" stroke=\"#1e272e\" stroke-width=\"1.5\"/>";
    out_ += "<text x=\"232\" y=\"" + Num(y) + "\">fade / crossfade</text>\n";
    out_ += "<line x1=\"340\" y1=\"" + Num(y - 4) + "\" x2=\"358\" y2=\"" + Num(y - 4) +
            "\" stroke=\"#e0b000\" stroke-width=\"2\"/>";
    out_ += "<text x=\"362\" y=\"" + Num(y) + "\">gain (unity halfway up the clip)</text>\n";
    out_ += "</g>\n</svg>\n";
    return out_;
}

} // namespace

// fps 0 is treated as 30 and negative counts as 0. Drop-frame applies only to multiples of 30 fps,
// skipping fps/15 labels each minute except every tenth. At 30 fps, frame 1800 has rest 1800 and
// gains 2 labels, so it prints 00:01:00;02.
std::string TimecodeText(int64_t frames, uint32_t fps, bool drop) {
    if (fps == 0)
        fps = 30;
    frames = std::max<int64_t>(0, frames);
    if (drop && fps % 30 == 0) {
        const int64_t dropped = fps / 15; // 2 at 30 fps, 4 at 60
        const int64_t perMinute = int64_t{fps} * 60 - dropped;
        const int64_t perTen = int64_t{fps} * 600 - dropped * 9;
        const int64_t tens = frames / perTen;
        const int64_t rest = frames % perTen;
        frames += dropped * 9 * tens;
        if (rest > dropped)
            frames += dropped * ((rest - dropped) / perMinute);
    }
    // Without drop-frame this is plain division: 108000 frames at 30 fps is 01:00:00:00.
    const int64_t ff = frames % fps;
    const int64_t totalSeconds = frames / fps;
    char text[48];
    std::snprintf(
        text, sizeof text, "%02lld:%02lld:%02lld%c%02lld",
        static_cast<long long>(totalSeconds / 3600), static_cast<long long>(totalSeconds / 60 % 60),
        static_cast<long long>(totalSeconds % 60), drop ? ';' : ':', static_cast<long long>(ff));
    return text;
}

// The Painter only lives for this one call, so the references it keeps to view and options cannot
// outlive them.
std::string TimelineToSvg(const omfread::TimelineView& view, const SvgOptions& options) {
    Painter painter(view, options);
    return painter.Paint();
}

} // namespace omfdump
