// Declarations of everything the DLL exports, written the way a host's header declares them.
// gen_def.sh compiles this file with clang in MSVC mode once for every way a host may have
// spelled the declarations (struct or class for each record type and for the progress object,
// const or non-const getters) and collects the undefined symbols: those are the decorated names
// that hosts bind to.
//
// EVT_KEY, CFA_KEY, DLG_KEY: struct or class.  ACC_CV: empty or const.

EVT_KEY OMFEvent_tCS7;
CFA_KEY channelFileNameArray;

DLG_KEY CProgressDlg {
  public:
    void* GetParentObj() ACC_CV;
    void SetParentObj(void*);
    void SetTotalItems(unsigned long);
    void SetItemCount(unsigned long);
    void SetTotalBytes(unsigned long);
    unsigned long GetTotalBytes() ACC_CV;
    void SetByteCount(unsigned long);
    unsigned long GetByteCount() ACC_CV;
    void SetAbortCallback(void (*)(void));
    void (*GetAbortCallback() ACC_CV)(void);
};

int initializeOMFexport(char*, char*, char*, int, int, bool, bool, bool, bool, void**, unsigned int,
                        CProgressDlg*);
int initializeOMFreels(void**);
int createOMFTimelineTrack(char*, short, short, float, float, void**);
int addReelClip(OMFEvent_tCS7*, float, channelFileNameArray*, void**);
int finishThisOMFTimelineTrack(void**);
int makeOMFFile(CProgressDlg*, int, void**);

// Every call leaves an undefined reference to the callee's decorated name.
void referenceEverything(CProgressDlg* dlg, OMFEvent_tCS7* event, channelFileNameArray* files,
                         void** handle) {
    initializeOMFexport(nullptr, nullptr, nullptr, 0, 0, false, false, false, false, handle, 0u,
                        dlg);
    initializeOMFreels(handle);
    createOMFTimelineTrack(nullptr, 0, 0, 0.0f, 0.0f, handle);
    addReelClip(event, 0.0f, files, handle);
    finishThisOMFTimelineTrack(handle);
    makeOMFFile(dlg, 0, handle);

    dlg->GetParentObj();
    dlg->SetParentObj(nullptr);
    dlg->SetTotalItems(0);
    dlg->SetItemCount(0);
    dlg->SetTotalBytes(0);
    dlg->GetTotalBytes();
    dlg->SetByteCount(0);
    dlg->GetByteCount();
    dlg->SetAbortCallback(nullptr);
    dlg->GetAbortCallback();
}
