/*
 * Builds an audio timeline from composition mobs. ReadTimelines gathers each CMOB once, and
 * ReadTimeline sends each slot whose segment carries sound to Reader::Track. The first other slot
 * that holds a timecode component becomes the view's timecode. Reader::Segment dispatches by class
 * to sequences, clips, fills, nested scopes, scope references, selectors and effects, placing
 * items in edit units. Resolve follows each clip's source chain to a file mob, whose media facts
 * MediaOf caches per mob. After all tracks are read, a sample rate is chosen, and FinishTrack
 * converts positions to samples and names each transition's shape.
 */
#include "omfread/timeline_view.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "omfread/audio_header.h"
#include "omfread/omf_walk.h"

namespace omfread {
namespace {

constexpr int kMaxDepth = 48;                 // nesting of sequences, scopes and effects
constexpr int kMaxChain = 16;                 // mobs followed from a clip to its file mob
// The count is shared by every track of one composition, because Track never resets it.
constexpr size_t kMaxItems = size_t{1} << 20; // items of one composition

bool IsRate(const Rational& r) {
    // Both parts must be positive. The default {0, 0}, and any negative part, fail, so Rescale
    // leaves such values unchanged.
    return r.num > 0 && r.den > 0;
}

// v * to / from, rounded down; v unchanged when either rate is not a positive rational.
int64_t Rescale(int64_t v, const Rational& from, const Rational& to) {
    if (!IsRate(from) || !IsRate(to) || from == to)
        return v;
    // The 128-bit products cannot overflow for an int64 times two int32 factors. For example,
    // converting 1 from 25/1 to 48000/1 gives n = 48000 and d = 25, so the result is 1920.
    const __int128 n = static_cast<__int128>(v) * to.num * from.den;
    const __int128 d = static_cast<__int128>(to.den) * from.num;
    __int128 q = n / d;
    // Division truncates toward zero, so one is taken off when a remainder exists and the signs
    // differ. For example, -7/2 gives -4 rather than -3. Here d is always positive, since both
    // rates passed IsRate.
    if ((n % d != 0) && ((n < 0) != (d < 0)))
        --q;
    // Results outside the int64 range are clamped to its limits instead of wrapping.
    if (q > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (q < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(q);
}

int64_t LengthOf(const Object& c) {
    // A missing or negative length reads as 0. Such a component takes no time, and the next item
    // starts at the same position.
    return std::max<int64_t>(0, c.GetInt("OMFI:CPNT:Length").value_or(0));
}

std::string DataKindOf(const Object& o, std::string_view property = "OMFI:CPNT:DataKind") {
    const Object def = o.GetRef(property);
    // A missing definition or id gives "", which IsSound treats as not sound.
    return def ? def.GetString("OMFI:DDEF:DataKindID").value_or("") : std::string();
}

std::string EffectIdOf(const Object& effect) {
    const Object def = effect.GetRef("OMFI:EFFE:EffectKind");
    return def ? def.GetString("OMFI:EDEF:EffectID").value_or("") : std::string();
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool IsLevelEffect(std::string_view id) {
    // Matching on the tail accepts any prefix before the colon. For example,
    // "omfi:effect:MonoAudioGain" is a level effect.
    return EndsWith(id, ":MonoAudioGain") || EndsWith(id, ":StereoAudioGain");
}

bool IsPanEffect(std::string_view id) {
    return EndsWith(id, ":MonoAudioPan") || EndsWith(id, ":StereoAudioPan");
}

bool IsSound(std::string_view kind) {
    return kind == "omfi:data:Sound" || kind == "omfi:data:StereoSound";
}

// A CVAL or CTLP value as a number: rationals as num/den, integer kinds as they are.
std::optional<double> NumberValue(const OmfFile& file, const Object& o, std::string_view property,
                                  const std::string& kind) {
    // At most 64 bytes of the value are read.
    const auto bytes = o.GetBytes(property, 64);
    if (!bytes)
        return std::nullopt;
    const bool integer = kind.starts_with("omfi:data:Int") || kind.starts_with("omfi:data:UInt");
    // A value is read as a rational when its kind says so, or when the kind is not an integer kind
    // and the value is 8 bytes. For example, an unknown kind holding 1/2 gives 0.5.
    if (kind == "omfi:data:Rational" || (!integer && bytes->size() == 8)) {
        const auto r = DecodeRational(*bytes, file.byteOrder());
        // A zero denominator gives no number rather than an infinite one.
        if (!r || r->den == 0)
            return std::nullopt;
        return static_cast<double>(r->num) / r->den;
    }
    if (integer) {
        // Only integers of 1, 2, 4 or 8 bytes give a number; any other width gives none.
        if (const auto v = DecodeSigned(*bytes, file.byteOrder()))
            return static_cast<double>(*v);
    }
    return std::nullopt;
}

// The level a CVAL or VVAL gives; VVAL point times become edit units from the value's start.
void ReadLevel(const OmfFile& file, const Object& value, Automation* out) {
    // The value's own data kind, which each point falls back to when it has none of its own.
    const std::string kind = DataKindOf(value);
    if (value.IsA("CVAL")) {
        // Only the first constant found is kept. Effect reads argument 1 before argument 2, so
        // argument 1 wins when both are present.
        if (!out->constant)
            out->constant = NumberValue(file, value, "OMFI:CVAL:Value", kind);
        return;
    }
    // Points are read only once, and values that are neither CVAL nor VVAL are ignored.
    if (!value.IsA("VVAL") || !out->points.empty())
        return;
    const double length = static_cast<double>(LengthOf(value));
    for (const Object& point : value.GetRefArray("OMFI:VVAL:PointList")) {
        const auto time = point.GetRational("OMFI:CTLP:Time");
        std::string pointKind = DataKindOf(point, "OMFI:CTLP:DataKind");
        if (pointKind.empty())
            pointKind = kind;
        const auto v = NumberValue(file, point, "OMFI:CTLP:Value", pointKind);
        if (!time || time->den == 0 || !v)
            continue;
        // Point times are fractions of the value's length. For example, a VVAL of length 100 with
        // a point at 1/4 puts that point 25 edit units after the value's start.
        out->points.push_back({length * time->num / time->den, *v});
    }
    // A stable sort, so points with equal times keep their list order.
    std::stable_sort(
        out->points.begin(), out->points.end(),
        [](const AutomationPoint& a, const AutomationPoint& b) { return a.time < b.time; });
}

// Adds `level`, whose times count from `levelStart`, to a clip that starts at `clipStart`.
void ApplyLevel(const Automation& level, int64_t levelStart, TimelineItem* clip, bool pan) {
    Automation& target = pan ? clip->pan : clip->gain;
    // Inner effects are read first, so a level already present comes from a nested effect. The
    // outer level is then dropped and a note is added.
    if (!target.empty()) {
        clip->notes.push_back(pan ? "nested pan effects: the innermost one is shown"
                                  : "nested gain effects: the innermost one is shown");
        return;
    }
    target.constant = level.constant;
    // Converts times from the level's start to the clip's start. For example, a level at 100 and a
    // clip at 140 give a shift of -40, so a point at 50 lands at 10.
    const double shift = static_cast<double>(levelStart - clip->start);
    for (AutomationPoint p : level.points) {
        p.time += shift;
        target.points.push_back(p);
    }
}

std::string LocatorText(const Object& locator) {
    // The first of these properties present on the locator wins, in this order. A locator with
    // none of them gives "", and MediaOf then drops it.
    for (const char* property :
         {"OMFI:DOSL:PathName", "OMFI:WINL:PathName", "OMFI:WINL:FullPathName",
          "OMFI:UNXL:PathName", "OMFI:NETL:URLString", "OMFI:TXTL:Name", "OMFI:MACL:FileName"}) {
        if (auto text = locator.GetString(property))
            return *text;
    }
    return {};
}

// Stands for a NEST while its slots are read: the slots themselves, the index of the slot being
// read, and the scope's start position.
struct Scope {
    std::vector<Object> slots;
    size_t current = 0;
    int64_t start = 0;
};

class Reader {
  public:
    // The reader appends problems directly to the view it was given.
    Reader(const OmfFile& file, TimelineView* view) : file_(file), view_(*view) {}

    TimelineTrack Track(const Object& slot);
    // The file mob's facts common to every clip that plays it (read once per mob).
    const ClipMedia& MediaOf(const Object& fileMob);

  private:
    void Segment(const Object& seg, int64_t start, std::vector<TimelineItem>& out, int depth);
    void Sequence(const Object& seq, int64_t start, std::vector<TimelineItem>& out, int depth);
    void Effect(const Object& effect, int64_t start, std::vector<TimelineItem>& out, int depth);
    void ScopeRef(const Object& ref, int64_t start, std::vector<TimelineItem>& out, int depth);
    void Clip(const Object& clip, int64_t start, std::vector<TimelineItem>& out);
    void Resolve(TimelineItem* clip);
    void Gap(const Object& seg, int64_t start, std::vector<TimelineItem>& out, std::string note);
    void Problem(const Object& at, const std::string& what);

    const OmfFile& file_;
    TimelineView& view_;
    // Prefix for every problem message; Track sets it before each track.
    std::string trackLabel_;
    std::vector<Scope> scopes_;
    // Ids of the segments on the current recursion path, used to detect cycles.
    std::unordered_set<bento::ObjectId> path_;
    // File-mob facts keyed by object id. References that MediaOf returns stay valid, because
    // unordered_map keeps element addresses on insertion.
    std::unordered_map<bento::ObjectId, ClipMedia> media_;
    size_t items_ = 0;
    // Makes sure the item limit is reported only once per composition.
    bool itemLimitReported_ = false;
};

void Reader::Problem(const Object& at, const std::string& what) {
    // Produces messages such as: track 3 "Dialog": cycle (object 42).
    view_.problems.push_back(trackLabel_ + ": " + what + " (object " + std::to_string(at.id()) +
                             ")");
}

void Reader::Gap(const Object& seg, int64_t start, std::vector<TimelineItem>& out,
                 std::string note) {
    TimelineItem gap;
    gap.kind = ItemKind::Gap;
    gap.start = start;
    // A gap takes the component's own length, so later items keep their positions.
    gap.length = LengthOf(seg);
    gap.component = seg;
    if (!note.empty())
        gap.notes.push_back(std::move(note));
    out.push_back(std::move(gap));
    ++items_;
}

void Reader::Segment(const Object& seg, int64_t start, std::vector<TimelineItem>& out, int depth) {
    // Checked first, so once the limit is reached every further segment is dropped without any
    // other report.
    if (items_ >= kMaxItems) {
        if (!itemLimitReported_)
            Problem(seg, "more than " + std::to_string(kMaxItems) + " items; the rest is left out");
        itemLimitReported_ = true;
        return;
    }
    // A missing segment has no id, so this message has no object part.
    if (!seg) {
        view_.problems.push_back(trackLabel_ + ": a segment that does not exist");
        return;
    }
    // A gap of the segment's length is still emitted, so items after it keep their positions.
    if (depth > kMaxDepth || path_.count(seg.id()) != 0) {
        Problem(seg, depth > kMaxDepth ? "nested too deeply" : "cycle");
        Gap(seg, start, out, "not read");
        return;
    }
    // The id is inserted only after the checks and erased at the end. A segment reached again
    // through another branch is therefore read again, not taken for a cycle.
    path_.insert(seg.id());
    const std::string_view cls = seg.ClassId();
    if (cls == "SEQU") {
        Sequence(seg, start, out, depth);
    } else if (cls == "SCLP") {
        Clip(seg, start, out);
    } else if (cls == "FILL") {
        Gap(seg, start, out, {});
    } else if (cls == "NEST") {
        const std::vector<Object> slots = seg.GetRefArray("OMFI:NEST:Slots");
        if (slots.empty()) {
            Gap(seg, start, out, "empty nested scope");
        } else {
            // The last slot of a NEST is the one that plays. current marks it, so scope references
            // inside can reach earlier slots by counting back.
            scopes_.push_back(Scope{slots, slots.size() - 1, start});
            Segment(slots.back(), start, out, depth + 1);
            scopes_.pop_back();
        }
    } else if (cls == "SREF") {
        ScopeRef(seg, start, out, depth);
    } else if (seg.IsA("EFFE")) {
        Effect(seg, start, out, depth);
    } else if (cls == "SLCT") {
        // Only the selected alternative is read; the other alternatives do not appear.
        const Object selected = seg.GetRef("OMFI:SLCT:Selected");
        if (selected)
            Segment(selected, start, out, depth + 1);
        else
            Gap(seg, start, out, "selector without a selection");
    } else if (cls == "TRAN") {
        Problem(seg, "transition outside a sequence");
        Gap(seg, start, out, "transition outside a sequence");
    } else {
        // An unhandled class becomes a gap whose note names the class id.
        Gap(seg, start, out, std::string(cls.empty() ? "unclassed object" : cls));
    }
    path_.erase(seg.id());
}

void Reader::Sequence(const Object& seq, int64_t start, std::vector<TimelineItem>& out, int depth) {
    int64_t p = start;
    for (const Object& c : seq.GetRefArray("OMFI:SEQU:Components")) {
        const int64_t length = LengthOf(c);
        if (!c.IsA("TRAN")) {
            Segment(c, p, out, depth + 1);
            p += length;
            continue;
        }
        // A transition overlaps the end of the component before it. For example, A (100), a
        // transition (20) and then B (80) place the transition at 80–100 and B at 80.
        p -= length;
        TimelineItem t;
        t.kind = ItemKind::Transition;
        t.start = p;
        t.length = length;
        t.component = c;
        // Without a cut point, the middle of the transition is used.
        t.cutPoint = c.GetInt("OMFI:TRAN:CutPoint").value_or(length / 2);
        const Object effect = c.GetRef("OMFI:TRAN:Effect");
        t.effectId = effect ? EffectIdOf(effect) : std::string();
        // dissolve is set when the effect id contains both "Audio" and "Dissolve".
        t.dissolve = t.effectId.find("Audio") != std::string::npos &&
                     t.effectId.find("Dissolve") != std::string::npos;
        if (t.cutPoint < 0 || t.cutPoint > length) {
            Problem(c, "cut point " + std::to_string(t.cutPoint) + " outside the transition");
            // For example, a cut point of 30 in a 20-unit transition is reported and becomes 20.
            t.cutPoint = std::clamp<int64_t>(t.cutPoint, 0, length);
        }
        // Transitions past the item limit are dropped without a report.
        if (items_ < kMaxItems) {
            out.push_back(std::move(t));
            ++items_;
        }
    }
}

void Reader::ScopeRef(const Object& ref, int64_t start, std::vector<TimelineItem>& out, int depth) {
    // RelativeScope 0 is the innermost scope, and RelativeSlot counts back from the slot being
    // read. The defaults -1 and 0 make a reference without these properties fail the checks below.
    const int64_t scope = ref.GetInt("OMFI:SREF:RelativeScope").value_or(-1);
    const int64_t back = ref.GetInt("OMFI:SREF:RelativeSlot").value_or(0);
    if (scope < 0 || static_cast<size_t>(scope) >= scopes_.size()) {
        Problem(ref, "scope reference outside its nested scopes");
        Gap(ref, start, out, "scope reference");
        return;
    }
    Scope& s = scopes_[scopes_.size() - 1 - static_cast<size_t>(scope)];
    // With current at 2, back 1 reads slot 1, back 2 reads slot 0, and back 3 is rejected.
    if (back < 1 || static_cast<size_t>(back) > s.current) {
        Problem(ref, "scope reference to a slot that does not exist");
        Gap(ref, start, out, "scope reference");
        return;
    }
    if (start != s.start) {
        // Slots of a scope all start where the scope starts; a reference placed later inside a
        // sequence would need the referenced slot cut, which audio files do not use.
        Problem(ref, "scope reference that does not start with its scope");
        Gap(ref, start, out, "scope reference");
        return;
    }
    const size_t saved = s.current;
    // current moves to the referenced slot while it is read, so references inside that slot count
    // back from it. It is restored afterwards for the slots that follow.
    s.current -= static_cast<size_t>(back);
    Segment(s.slots[s.current], start, out, depth + 1);
    s.current = saved;
}

void Reader::Effect(const Object& effect, int64_t start, std::vector<TimelineItem>& out,
                    int depth) {
    const std::string id = EffectIdOf(effect);
    // Slots without an ArgID are left out. Their ArgValue may be invalid, and later checks test
    // for that.
    std::vector<std::pair<int64_t, Object>> slots;
    for (const Object& slot : effect.GetRefArray("OMFI:EFFE:EffectSlots")) {
        if (const auto arg = slot.GetInt("OMFI:ESLT:ArgID"))
            slots.emplace_back(*arg, slot.GetRef("OMFI:ESLT:ArgValue"));
    }
    const bool level = IsLevelEffect(id);
    const bool pan = IsPanEffect(id);
    if (level || pan) {
        Automation value;
        // Reading argument 1 before argument 2 lets argument 1 take precedence, because ReadLevel
        // keeps the first constant and the first point list.
        for (const auto& [arg, v] : slots) {
            if (arg == 1)
                ReadLevel(file_, v, &value);
        }
        for (const auto& [arg, v] : slots) {
            if (arg == 2)
                ReadLevel(file_, v, &value);
        }
        // The input is the first -1 slot that is not a pan effect; a pan effect among the inputs
        // (how a gain effect carries the clip's pan) gives the pan of the same clips.
        Object input;
        Object panEffect;
        for (const auto& [arg, v] : slots) {
            if (arg != -1 || !v)
                continue;
            // A pan effect is set apart only under a level effect. Under a pan effect, every input
            // is a candidate.
            if (level && v.IsA("EFFE") && IsPanEffect(EffectIdOf(v)) && !panEffect)
                panEffect = v;
            else if (!input)
                input = v;
        }
        // When the only input is a pan effect, it becomes the input itself, and its own pan is
        // applied when Segment reads it.
        if (!input && panEffect) {
            input = panEffect;
            panEffect = Object();
        }
        if (!input) {
            Gap(effect, start, out, "effect " + id + " without input");
            return;
        }
        // Only items that the input adds from here on receive this effect's automation.
        const size_t first = out.size();
        Segment(input, start, out, depth + 1);
        Automation panValue;
        if (panEffect) {
            for (const auto& slot : panEffect.GetRefArray("OMFI:EFFE:EffectSlots")) {
                if (slot.GetInt("OMFI:ESLT:ArgID") == 1)
                    ReadLevel(file_, slot.GetRef("OMFI:ESLT:ArgValue"), &panValue);
            }
        }
        for (size_t i = first; i < out.size(); ++i) {
            // Gaps and transitions from the input receive no automation.
            if (out[i].kind != ItemKind::Clip)
                continue;
            // value is the gain for a level effect and the pan for a pan effect.
            ApplyLevel(value, start, &out[i], pan);
            if (panEffect)
                ApplyLevel(panValue, start, &out[i], true);
        }
        return;
    }
    // Another effect: play the input it passes through when it is not rendered.
    std::optional<int64_t> bypass = effect.GetInt("OMFI:EFFE:BypassOverride");
    if (!bypass) {
        const Object def = effect.GetRef("OMFI:EFFE:EffectKind");
        bypass = def ? def.GetInt("OMFI:EDEF:Bypass") : std::nullopt;
    }
    Object input;
    for (const auto& [arg, v] : slots) {
        // The first slot with that ArgID and a valid value is used.
        if (arg == bypass.value_or(-1) && v && !input)
            input = v;
    }
    if (!input) {
        Gap(effect, start, out, "effect " + (id.empty() ? std::string("(unnamed)") : id));
        return;
    }
    const size_t first = out.size();
    Segment(input, start, out, depth + 1);
    for (size_t i = first; i < out.size(); ++i)
        out[i].notes.push_back("input of effect " + id);
}

void Reader::Clip(const Object& clip, int64_t start, std::vector<TimelineItem>& out) {
    TimelineItem item;
    item.kind = ItemKind::Clip;
    item.start = start;
    item.length = LengthOf(clip);
    item.component = clip;
    // A missing SourceID becomes the zero id, so the clip gets the "no source" note and is not
    // resolved.
    item.sourceId = clip.GetMobId("OMFI:SCLP:SourceID").value_or(MobId{});
    item.sourceTrackId = static_cast<uint32_t>(clip.GetInt("OMFI:SCLP:SourceTrackID").value_or(0));
    item.sourceStart = clip.GetInt("OMFI:SCLP:StartTime").value_or(0);
    // Negative fade lengths read as 0.
    item.fadeInLength = std::max<int64_t>(0, clip.GetInt("OMFI:SCLP:FadeInLength").value_or(0));
    item.fadeOutLength = std::max<int64_t>(0, clip.GetInt("OMFI:SCLP:FadeOutLength").value_or(0));
    item.fadeInType = static_cast<int>(clip.GetInt("OMFI:SCLP:FadeInType").value_or(0));
    item.fadeOutType = static_cast<int>(clip.GetInt("OMFI:SCLP:FadeOutType").value_or(0));
    if (item.sourceId.IsZero())
        item.notes.push_back("no source");
    else
        Resolve(&item);
    out.push_back(std::move(item));
    ++items_;
}

const ClipMedia& Reader::MediaOf(const Object& fileMob) {
    // Cached per file mob, so repeated clips of the same mob read the descriptor and media header
    // only once.
    auto found = media_.find(fileMob.id());
    if (found != media_.end())
        return found->second;
    ClipMedia m;
    m.fileMob = fileMob;
    m.fileMobId = fileMob.GetMobId("OMFI:MOBJ:MobID").value_or(MobId{});
    m.fileMobName = fileMob.GetString("OMFI:MOBJ:Name").value_or("");
    const Object desc = fileMob.GetRef("OMFI:SMOB:MediaDescription");
    m.descriptorClass = std::string(desc.ClassId());
    m.isOmfi = desc.GetBool("OMFI:MDFL:IsOMFI");
    m.sampleRate = desc.GetRational("OMFI:MDFL:SampleRate").value_or(Rational{});
    m.lengthSamples = desc.GetInt("OMFI:MDFL:Length");
    // A zero file mob id skips the search for embedded media.
    m.embedded = m.fileMobId.IsZero() ? nullptr : file_.FindMediaData(m.fileMobId);
    for (const Object& locator : desc.GetRefArray("OMFI:MDES:Locator")) {
        std::string text = LocatorText(locator);
        if (!text.empty())
            m.locators.push_back({std::string(locator.ClassId()), std::move(text)});
    }
    // Channel count: from the stream's own header when embedded, else from the summary.
    std::optional<AudioHeader> header;
    if (m.embedded != nullptr) {
        std::array<uint8_t, 4096> head{};
        // Reads at most 4096 bytes from the start of the stream. A shorter stream is read whole.
        const uint64_t n = std::min<uint64_t>(head.size(), m.embedded->extent.size);
        if (file_.ReadMedia(*m.embedded, 0, std::span<uint8_t>(head.data(), n)))
            header =
                ParseAudioHeader(std::span<const uint8_t>(head.data(), n), m.embedded->extent.size);
    }
    if (!header) {
        // The AIFD summary is tried before the WAVD one. The first summary present is used even
        // when it does not parse.
        for (const char* summary : {"OMFI:AIFD:Summary", "OMFI:WAVD:Summary"}) {
            if (const auto bytes = desc.GetBytes(summary, 1u << 16)) {
                header = ParseAudioHeader(*bytes, bytes->size());
                break;
            }
        }
    }
    // When neither the stream nor a summary yields a header, channelCount is left as it is.
    if (header)
        m.channelCount = header->channels;
    return media_.emplace(fileMob.id(), std::move(m)).first->second;
}

// Follows the clip's source through master and other source mobs to the file mob.
void Reader::Resolve(TimelineItem* clip) {
    MobId id = clip->sourceId;
    uint32_t track = clip->sourceTrackId;
    // pos counts in the edit units of the current mob's slot.
    int64_t pos = clip->sourceStart;
    Object mob = file_.FindMob(id);
    if (!mob) {
        clip->notes.push_back("source mob " + id.ToString() + " is not in the file");
        return;
    }
    // The name comes from the first mob in the chain. It is replaced by the file mob's name only
    // when empty.
    clip->name = mob.GetString("OMFI:MOBJ:Name").value_or("");
    for (int step = 0; step < kMaxChain; ++step) {
        const Object slot = FindSlot(mob, track);
        const Object desc = mob.GetRef("OMFI:SMOB:MediaDescription");
        const Rational slotRate = slot.GetRational("OMFI:MSLT:EditRate").value_or(Rational{});
        // A mob with an MDFL descriptor is the file mob, and the chain ends there.
        if (desc && desc.IsA("MDFL")) {
            // A copy of the cached facts, to which this clip's track, channel and start are added.
            ClipMedia m = MediaOf(mob);
            m.fileTrackId = track;
            const Object trackDesc = slot.GetRef("OMFI:MSLT:TrackDesc");
            // The channel is at least 1, whether the physical track is missing, zero or negative.
            m.channel = static_cast<uint32_t>(
                std::max<int64_t>(1, trackDesc.GetInt("OMFI:TRKD:PhysicalTrack").value_or(1)));
            // For example, pos 50 at a slot rate of 25/1 with a sample rate of 48000/1 gives 96000
            // samples.
            m.startSamples = Rescale(pos, slotRate, m.sampleRate);
            if (clip->name.empty())
                clip->name = m.fileMobName;
            clip->media = std::move(m);
            return;
        }
        const std::string mobName = mob.GetString("OMFI:MOBJ:Name").value_or("");
        if (!slot) {
            clip->notes.push_back("mob \"" + mobName + "\" has no track " + std::to_string(track));
            return;
        }
        // The source clip of the slot that covers `pos` (slot positions count from its origin).
        const Object trackDesc = slot.GetRef("OMFI:MSLT:TrackDesc");
        // Positions count from the slot's origin. For example, pos 10 with origin 5 looks up 15.
        const int64_t at = pos + trackDesc.GetInt("OMFI:TRKD:Origin").value_or(0);
        const Object segment = slot.GetRef("OMFI:MSLT:Segment");
        Object next;
        int64_t nextStart = 0;
        if (segment.IsA("SCLP")) {
            next = segment;
        } else if (segment.IsA("SEQU")) {
            int64_t p = 0;
            for (const Object& c : segment.GetRefArray("OMFI:SEQU:Components")) {
                const int64_t length = LengthOf(c);
                if (c.IsA("TRAN")) {
                    // Follows the same layout as Sequence: a transition pulls the next component
                    // back by its length.
                    p -= length;
                    continue;
                }
                // A zero-length clip matches only when at is exactly at its start, since no later
                // component can have moved p forward.
                if (c.IsA("SCLP") && at >= p && (at < p + length || length == 0)) {
                    next = c;
                    nextStart = p;
                    break;
                }
                p += length;
            }
        }
        const MobId nextId = next.GetMobId("OMFI:SCLP:SourceID").value_or(MobId{});
        // The chain ends when no source clip covers the position, or when the covering clip has no
        // source id.
        if (!next || nextId.IsZero()) {
            clip->notes.push_back("the source chain ends at \"" + mobName + "\" without media");
            return;
        }
        const Object nextMob = file_.FindMob(nextId);
        if (!nextMob) {
            clip->notes.push_back("source mob " + nextId.ToString() + " is not in the file");
            return;
        }
        const uint32_t nextTrack =
            static_cast<uint32_t>(next.GetInt("OMFI:SCLP:SourceTrackID").value_or(0));
        const Rational nextRate =
            FindSlot(nextMob, nextTrack).GetRational("OMFI:MSLT:EditRate").value_or(Rational{});
        // The new position is the next clip's start plus the offset into it, rescaled to the next
        // slot's rate. For example, at 30, nextStart 20, equal rates and StartTime 100 give 110.
        pos = next.GetInt("OMFI:SCLP:StartTime").value_or(0) +
              Rescale(at - nextStart, slotRate, nextRate);
        mob = nextMob;
        track = nextTrack;
    }
    // Reached only after kMaxChain mobs without finding a file mob.
    clip->notes.push_back("source chain longer than " + std::to_string(kMaxChain) + " mobs");
}

TimelineTrack Reader::Track(const Object& slot) {
    TimelineTrack t;
    t.slot = slot;
    const Object desc = slot.GetRef("OMFI:MSLT:TrackDesc");
    t.name = desc.GetString("OMFI:TRKD:TrackName").value_or("");
    if (const auto id = desc.GetInt("OMFI:TRKD:TrackID"))
        t.trackId = static_cast<uint32_t>(*id);
    if (const auto phys = desc.GetInt("OMFI:TRKD:PhysicalTrack"))
        t.physicalTrack = static_cast<uint32_t>(*phys);
    t.editRate = slot.GetRational("OMFI:MSLT:EditRate").value_or(Rational{});
    const Object segment = slot.GetRef("OMFI:MSLT:Segment");
    t.dataKind = DataKindOf(segment);
    t.length = LengthOf(segment);
    // Produces labels such as track 2 "Music", or track ? when the track has no id.
    trackLabel_ = "track " + (t.trackId ? std::to_string(*t.trackId) : std::string("?")) +
                  (t.name.empty() ? "" : " \"" + t.name + "\"");
    // Scopes and the cycle path start fresh for each track. The item count and the media cache
    // carry over.
    scopes_.clear();
    path_.clear();
    // Each track's top segment starts at 0 edit units.
    Segment(segment, 0, t.items, 0);
    return t;
}

void FinishTrack(TimelineTrack* track, const Rational& sampleRate) {
    // Each length is derived from converted end minus converted start, so adjacent items meet
    // exactly after rounding. For example, at 30/1 to 48000/1, an item at 1 of length 1 spans
    // samples 1600 to 3200.
    auto samples = [&](int64_t units) { return Rescale(units, track->editRate, sampleRate); };
    track->lengthSamples = samples(track->length);
    std::vector<TimelineItem>& items = track->items;
    for (TimelineItem& item : items) {
        item.startSamples = samples(item.start);
        item.lengthSamples = samples(item.start + item.length) - item.startSamples;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != ItemKind::Transition)
            continue;
        const TimelineItem* before = nullptr;
        const TimelineItem* after = nullptr;
        // Searches backwards past neighbouring transitions; the j-- > 0 test stops after index 0.
        for (size_t j = i; j-- > 0;) {
            if (items[j].kind != ItemKind::Transition) {
                before = &items[j];
                break;
            }
        }
        for (size_t j = i + 1; j < items.size(); ++j) {
            if (items[j].kind != ItemKind::Transition) {
                after = &items[j];
                break;
            }
        }
        const bool clipBefore = before != nullptr && before->kind == ItemKind::Clip;
        const bool clipAfter = after != nullptr && after->kind == ItemKind::Clip;
        // Clips on both sides give a crossfade, a clip only after gives a fade-in, and a clip only
        // before gives a fade-out. Gaps count as no clip.
        items[i].shape = clipBefore && clipAfter ? TransitionShape::Crossfade
                         : clipAfter             ? TransitionShape::FadeIn
                         : clipBefore            ? TransitionShape::FadeOut
                                                 : TransitionShape::Other;
    }
}

std::optional<TimecodeInfo> TimecodeOf(const Object& slot) {
    Object segment = slot.GetRef("OMFI:MSLT:Segment");
    // The timecode component is either the segment itself or the first TCCP in a sequence.
    if (segment.IsA("SEQU")) {
        Object found;
        for (const Object& c : segment.GetRefArray("OMFI:SEQU:Components")) {
            if (c.IsA("TCCP")) {
                found = c;
                break;
            }
        }
        segment = found;
    }
    if (!segment.IsA("TCCP"))
        return std::nullopt;
    TimecodeInfo tc;
    tc.start = segment.GetInt("OMFI:TCCP:Start").value_or(0);
    tc.fps =
        static_cast<uint32_t>(std::max<int64_t>(0, segment.GetInt("OMFI:TCCP:FPS").value_or(0)));
    tc.drop = segment.GetBool("OMFI:TCCP:Drop").value_or(false);
    tc.editRate = slot.GetRational("OMFI:MSLT:EditRate").value_or(Rational{});
    return tc;
}

} // namespace

TimelineView ReadTimeline(const OmfFile& file, const Object& compositionMob) {
    TimelineView view;
    view.mob = compositionMob;
    view.name = compositionMob.GetString("OMFI:MOBJ:Name").value_or("");
    view.mobId = compositionMob.GetMobId("OMFI:MOBJ:MobID").value_or(MobId{});
    Reader reader(file, &view);
    for (const Object& slot : compositionMob.GetRefArray("OMFI:MOBJ:Slots")) {
        const Object segment = slot.GetRef("OMFI:MSLT:Segment");
        if (IsSound(DataKindOf(segment))) {
            view.tracks.push_back(reader.Track(slot));
        } else if (!view.timecode) {
            view.timecode = TimecodeOf(slot);
        }
    }
    // The sample rate comes from the first clip with media and a positive rate, searched in track
    // order.
    for (const TimelineTrack& track : view.tracks) {
        for (const TimelineItem& item : track.items) {
            if (item.media && IsRate(item.media->sampleRate)) {
                view.sampleRate = item.media->sampleRate;
                break;
            }
        }
        if (IsRate(view.sampleRate))
            break;
    }
    if (!IsRate(view.sampleRate)) {
        const Rational first = view.tracks.empty() ? Rational{} : view.tracks.front().editRate;
        // Without one, the first track's edit rate is used when it is whole and at least 1000,
        // such as 44100/1. Otherwise 48000/1 is used.
        view.sampleRate = first.den == 1 && first.num >= 1000 ? first : Rational{48000, 1};
    }
    for (TimelineTrack& track : view.tracks) {
        FinishTrack(&track, view.sampleRate);
        // The view's length is that of its longest track.
        view.lengthSamples = std::max(view.lengthSamples, track.lengthSamples);
    }
    return view;
}

std::vector<TimelineView> ReadTimelines(const OmfFile& file) {
    std::vector<Object> order;
    std::unordered_set<bento::ObjectId> seen;
    // Primary mobs come first, then all mobs. The seen set keeps each CMOB once, at its first
    // position.
    for (const auto* list : {&file.PrimaryMobs(), &file.Mobs()}) {
        for (const Object& mob : *list) {
            if (mob.IsA("CMOB") && seen.insert(mob.id()).second)
                order.push_back(mob);
        }
    }
    std::vector<TimelineView> views;
    views.reserve(order.size());
    for (const Object& mob : order)
        views.push_back(ReadTimeline(file, mob));
    return views;
}

const char* ItemKindName(ItemKind kind) {
    switch (kind) {
    case ItemKind::Clip:
        return "Clip";
    case ItemKind::Gap:
        return "Gap";
    case ItemKind::Transition:
        return "Transition";
    }
    // Any value outside the named kinds gives "?".
    return "?";
}

const char* TransitionShapeName(TransitionShape shape) {
    switch (shape) {
    case TransitionShape::Crossfade:
        return "crossfade";
    case TransitionShape::FadeIn:
        return "fade-in";
    case TransitionShape::FadeOut:
        return "fade-out";
    case TransitionShape::Other:
        return "other";
    }
    return "?";
}

} // namespace omfread
