// The frame's handling of the service's alarm and link states: filled by the alarm
// states part. Until then the frame keeps the values fetched at start only.
#include "MainFrm.h"

void CMainFrame::LoadContinueWarn() {}
void CMainFrame::LoadWarnClasses() {}
void CMainFrame::LoadWarnDefine() {}
void CMainFrame::ApplyStartStates() {}
void CMainFrame::OnEngineData(CVxkDataGroup*, UINT) {}
void CMainFrame::ReleaseWarnStates() {}

// Window message 1912: the commands part decodes it.
LRESULT CMainFrame::OnFrameNotify(WPARAM, LPARAM) { return 0; }
