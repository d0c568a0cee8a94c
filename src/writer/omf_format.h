#pragma once
// The OMF writer: one COMFFormat turns one export session into one OMF file.
#include <cstdint>

template <class T> class CTList;
class CWfOmf;
class CWfOmfTrack;
class CProgressDlg;
class COMFFormatPrivate;

// Abstract media format interface: destructor, four abstract operations and one with an empty
// default body.
class IMediaFormat {
  public:
    // May throw (a writer's end reports a failing toolkit session end as an int status).
    virtual ~IMediaFormat() noexcept(false) = default;
    virtual const char* FormatName() = 0;
    virtual const char* FormatExtension() = 0;
    virtual int FormatFlags() = 0;
    virtual void Notify() = 0;
    virtual void NotifyDefault() {}
};

using TrackGroupList = CTList<CTList<CWfOmfTrack*>*>;

class COMFFormat : public IMediaFormat {
  public:
    // Opens the process-wide toolkit session for the first live writer; a failing toolkit call
    // is thrown as an int status.
    COMFFormat();
    // Ends the toolkit session with the last live writer when it is still open; a failing end
    // is thrown as an int status (never while another exception is already unwinding).
    ~COMFFormat() noexcept(false) override;
    COMFFormat(const COMFFormat&) = delete;
    COMFFormat& operator=(const COMFFormat&) = delete;

    const char* FormatName() override { return ""; }
    const char* FormatExtension() override { return ""; }
    int FormatFlags() override { return 0; }
    void Notify() override {}
    void NotifyDefault() override {}

    // The conversion run. Returns 1 (completed), 0 (aborted by the user, stopped for lack of
    // disk space, or stopped because sample data or a clip could not be written) or a failure
    // code. The file is written under a temporary name beside the output path: a completed run
    // moves it into place, an aborted one keeps it closed (see KeepStoppedOutput), any other run
    // removes it, leaving a file already at the output path as it was. An int thrown by a
    // toolkit operation leaves the run the same way and reaches the caller.
    virtual int32_t Convert(const char* compositionName, const char* outputPath,
                            TrackGroupList* trackLists);
    virtual int Reserved() { return 0; }
    virtual uint32_t IsAborted() const { return abortFlag_; }
    virtual void SetAborted(uint32_t flag) { abortFlag_ = flag; }

    void SetSession(CWfOmf* root) { session_ = root; }
    void SetProgress(CProgressDlg* progress) { progress_ = progress; }

  private:
    uint32_t signature_ = 0xABCD4646u;
    CWfOmf* session_ = nullptr;
    volatile uint32_t abortFlag_ = 0;
    CProgressDlg* progress_ = nullptr;
    COMFFormatPrivate* private_ = nullptr;
};
