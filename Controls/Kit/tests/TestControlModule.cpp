// The kit's test control library: gives its class only through DllGetClassObject.
#include <cstring>

#include "ControlKit/ControlRegistry.h"
#include "TestControl.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const char* clsid,
                                                                            CVxClassFactory** ppFactory) {
  static CVxClassFactoryOf<CTestGauge> factory;
  *ppFactory = nullptr;
  if (!clsid || CControlRegistry::NormalizeClsid(clsid) != kTestControlClsid) return CLASS_E_CLASSNOTAVAILABLE;
  *ppFactory = &factory;
  return S_OK;
}
