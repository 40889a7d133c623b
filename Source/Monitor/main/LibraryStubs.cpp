// Factories of the libraries that are not built yet: the monitor runs without them.
#include "IRecordPages.h"

