// Factories of the libraries that are not built yet: the monitor runs without them.
#include "IAreaStatusPage.h"
#include "IRecordPages.h"

extern "C" IAreaStatusPage* CreateAreaStatusPage(QWidget*) { return nullptr; }
extern "C" IHistoryPage* CreateHistoryPage(QWidget*) { return nullptr; }
