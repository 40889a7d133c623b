#include "WarnWorkers.h"

namespace {

class CDefaultWorkerFactory : public CWarnWorkerFactory {
 public:
  std::unique_ptr<CBpWorker> CreateBp(const tagWARN_CONFIG&) override { return nullptr; }
  std::unique_ptr<CEmailWorker> CreateEmail(const tagWARN_CONFIG&) override { return nullptr; }
  std::unique_ptr<CNetWorker> CreateNet(const tagWARN_CONFIG&) override { return nullptr; }
  std::unique_ptr<CSmsWorker> CreateSms(const tagWARN_CONFIG&) override { return nullptr; }
  std::unique_ptr<CSoundWorker> CreateSound(const tagWARN_CONFIG&) override { return nullptr; }
};

}  // namespace

std::shared_ptr<CWarnWorkerFactory> DefaultWarnWorkerFactory() { return std::make_shared<CDefaultWorkerFactory>(); }
