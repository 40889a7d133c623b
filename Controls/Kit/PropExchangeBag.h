// The property-bag side of CVxPropExchange's whole-number rows.
#pragma once

#include "ControlKit/PropertyBag.h"

template <class T>
bool BagExchange(CVxPropertyBag* bag, bool loading, const char* name, T& value, T def) {
  constexpr VxKind kind = std::is_same_v<T, short> ? VxKind::Short
                          : std::is_same_v<T, int32_t> ? VxKind::Long
                                                       : VxKind::Color;
  if (!loading) {
    bag->values[name] = ctlkit::Wrap(value, kind);
    return true;
  }
  value = def;
  auto it = bag->values.find(name);
  if (it == bag->values.end()) return true;
  if (auto v = it->second.As(kind)) value = static_cast<T>(v->num);
  return true;
}
