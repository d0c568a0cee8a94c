# Fails unless every entry point and progress accessor is a defined dynamic symbol of LIBRARY.
find_program(NM NAMES nm llvm-nm REQUIRED)
execute_process(COMMAND ${NM} -D -C --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
set(expected
    "initializeOMFexport(char*, char*, char*, int, int, bool, bool, bool, bool, void**, unsigned int, CProgressDlg*)"
    "initializeOMFreels(void**)"
    "createOMFTimelineTrack(char*, short, short, float, float, void**)"
    "addReelClip(OMFEvent_tCS7*, float, channelFileNameArray*, void**)"
    "finishThisOMFTimelineTrack(void**)"
    "makeOMFFile(CProgressDlg*, int, void**)"
    "CProgressDlg::GetParentObj()"
    "CProgressDlg::SetParentObj(void*)"
    "CProgressDlg::SetTotalItems(unsigned int)"
    "CProgressDlg::SetItemCount(unsigned int)"
    "CProgressDlg::SetTotalBytes(unsigned int)"
    "CProgressDlg::GetTotalBytes()"
    "CProgressDlg::SetByteCount(unsigned int)"
    "CProgressDlg::GetByteCount()"
    "CProgressDlg::SetAbortCallback(void (*)())"
    "CProgressDlg::GetAbortCallback()")
set(missing "")
foreach(name IN LISTS expected)
  string(FIND "${symbols}" " T ${name}\n" at)
  if(at EQUAL -1)
    list(APPEND missing "${name}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not exported from ${LIBRARY}: ${missing}")
endif()
