// The adapters of the hosted modules built into this program, one per module class.
#include "ServiceHost.h"

HostModules BuiltInModules() { return {}; }
