// The progress object's non-virtual accessors: the host calls them on its own object, so each
// reads or writes exactly one field and does nothing else.
#include "timeline/progress_dlg.h"

void* CProgressDlg::GetParentObj() {
    return ParentObj;
}
void CProgressDlg::SetParentObj(void* parent) {
    ParentObj = parent;
}
void CProgressDlg::SetTotalItems(host_ulong n) {
    TotalItems = static_cast<uint32_t>(n);
}
void CProgressDlg::SetItemCount(host_ulong n) {
    ItemCount = static_cast<uint32_t>(n);
}
void CProgressDlg::SetTotalBytes(host_ulong n) {
    TotalBytes = static_cast<uint32_t>(n);
}
host_ulong CProgressDlg::GetTotalBytes() {
    return TotalBytes;
}
void CProgressDlg::SetByteCount(host_ulong n) {
    ByteCount = static_cast<uint32_t>(n);
}
host_ulong CProgressDlg::GetByteCount() {
    return ByteCount;
}
void CProgressDlg::SetAbortCallback(void (*callback)(void)) {
    AbortCallback = callback;
}
void (*CProgressDlg::GetAbortCallback())(void) {
    return AbortCallback;
}
