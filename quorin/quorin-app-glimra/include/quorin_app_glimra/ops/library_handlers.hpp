#pragma once
// What the messages of the library tree and the chart tabs do to the model; `update` composes this set with the others.
#include "quorin_app_glimra/ops/handlers.hpp"

namespace quorin_app_glimra::handlers {

struct Library : Base {
  void operator()(msg::ActivateTab&);
  void operator()(msg::CloseTab&);
  void operator()(msg::ToggleNav&);
  void operator()(msg::NavClick&);
  void operator()(msg::NewChartAt&);
  void operator()(msg::NewGroup&);
  void operator()(msg::DeleteSelected&);
  void operator()(msg::CutSelected&);
  void operator()(msg::PasteNode&);
  void operator()(msg::StartRename&);
  void operator()(msg::RenameKey&);
  void operator()(msg::RenameInput&);
  void operator()(msg::CommitRename&);
  void operator()(msg::CancelRename&);
  void operator()(msg::NavContext&);
  void operator()(msg::NavContextPick&);
  void operator()(msg::NavScroll&);
  void operator()(msg::ImportGroup&);
  void operator()(msg::ImportChosen&);
  void operator()(msg::ExportGroup&);
  void operator()(msg::ExportChosen&);
  void operator()(msg::AddHoy&);
};

}  // namespace quorin_app_glimra::handlers
