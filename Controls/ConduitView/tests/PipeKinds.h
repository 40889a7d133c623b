// The four pipe kinds and their engines and bodies, for the tables of the tests.
#pragma once

#include <memory>

#include "FlowEngine.h"

enum Kind { Hor, Ver, LeftTop, RightTop };

inline std::unique_ptr<CFlowEngine> MakeEngine(Kind kind, const int32_t* pd) {
  switch (kind) {
    case Hor: return std::make_unique<CHorFlowEngine>();
    case Ver: return std::make_unique<CVerFlowEngine>();
    case LeftTop: return std::make_unique<CLeftTopFlowEngine>(pd);
    case RightTop: return std::make_unique<CRightTopFlowEngine>(pd);
  }
  return nullptr;
}

inline std::unique_ptr<CPipeBody> MakeBody(Kind kind, const int32_t* pd) {
  switch (kind) {
    case Hor: return std::make_unique<CHorPipeBody>(pd);
    case Ver: return std::make_unique<CVerPipeBody>(pd);
    case LeftTop: return std::make_unique<CLeftTopPipeBody>(pd);
    case RightTop: return std::make_unique<CRightTopPipeBody>(pd);
  }
  return nullptr;
}
