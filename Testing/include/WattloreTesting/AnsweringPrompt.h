// A prompt that answers by itself and records what it was asked (header only: link
// VxGUI). Installed while it lives.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPrinter>

#include "VxGUI/Prompt.h"

namespace wtest {

class AnsweringPrompt {
 public:
  struct Box {
    std::string text, caption;
    UINT type = 0;
  };

  AnsweringPrompt() { vxgui::CPrompt::Install(std::make_unique<Impl>(this)); }
  ~AnsweringPrompt() { vxgui::CPrompt::Install(nullptr); }
  AnsweringPrompt(const AnsweringPrompt&) = delete;
  AnsweringPrompt& operator=(const AnsweringPrompt&) = delete;

  // Answers of the next boxes in turn; IDOK once they run out.
  void Answer(int answer) { answers_.push_back(answer); }
  void AnswerFile(std::optional<std::string> file) { files_.push_back(std::move(file)); }
  // Answers of the next print dialogs: a PDF file the printer writes, or nothing
  // (Cancel). Cancel once they run out.
  void AnswerPrint(std::optional<std::string> pdfFile) { prints_.push_back(std::move(pdfFile)); }
  int PrintDialogs() const { return printDialogs_; }
  const std::vector<Box>& Boxes() const { return boxes_; }
  // Forgets the boxes asked so far.
  void Clear() { boxes_.clear(); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& b : boxes_) t.push_back(b.text);
    return t;
  }
  // Called while a box is "open" (a test looks at the state a modal box would see).
  std::function<void(const Box&)> onBox;

 private:
  class Impl : public vxgui::CPrompt {
   public:
    explicit Impl(AnsweringPrompt* owner) : owner_(owner) {}
    int MessageBox(const std::string& text, const char* caption, UINT type) override {
      Box box{text, caption ? caption : DefaultCaption(), type};
      owner_->boxes_.push_back(box);
      if (owner_->onBox) owner_->onBox(box);
      if (owner_->answers_.empty()) return IDOK;
      int a = owner_->answers_.front();
      owner_->answers_.pop_front();
      return a;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
      return NextFile();
    }
    std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override {
      return NextFile();
    }

    std::unique_ptr<QPrinter> PrintDialog() override {
      ++owner_->printDialogs_;
      if (owner_->prints_.empty()) return nullptr;
      auto file = owner_->prints_.front();
      owner_->prints_.pop_front();
      if (!file) return nullptr;
      auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString(*file));
      // Page coordinates from the sheet's corner, so tests can measure them.
      printer->setFullPage(true);
      return printer;
    }

   private:
    std::optional<std::string> NextFile() {
      if (owner_->files_.empty()) return std::nullopt;
      auto f = owner_->files_.front();
      owner_->files_.pop_front();
      return f;
    }
    AnsweringPrompt* owner_;
  };

  std::deque<int> answers_;
  std::deque<std::optional<std::string>> files_;
  std::deque<std::optional<std::string>> prints_;
  int printDialogs_ = 0;
  std::vector<Box> boxes_;
};

}  // namespace wtest
