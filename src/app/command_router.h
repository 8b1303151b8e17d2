// Routing of command ids to their handlers, with the enabling and check-mark rules beside each handler.
#pragma once

#include <functional>
#include <unordered_map>

namespace vornak {

struct CommandHandler {
  std::function<void()> run;
  std::function<bool()> enabled;  // empty: always enabled
  std::function<bool()> checked;  // empty: never checked
};

class CommandRouter {
 public:
  void Add(int id, CommandHandler handler) { handlers_[id] = std::move(handler); }
  bool Has(int id) const { return handlers_.count(id) > 0; }
  // Runs the command when it exists and is enabled; false otherwise.
  bool Execute(int id) {
    auto it = handlers_.find(id);
    if (it == handlers_.end() || !it->second.run) return false;
    if (it->second.enabled && !it->second.enabled()) return false;
    it->second.run();
    return true;
  }
  bool IsEnabled(int id) const {
    auto it = handlers_.find(id);
    if (it == handlers_.end() || !it->second.run) return false;
    return !it->second.enabled || it->second.enabled();
  }
  bool IsChecked(int id) const {
    auto it = handlers_.find(id);
    return it != handlers_.end() && it->second.checked && it->second.checked();
  }

 private:
  std::unordered_map<int, CommandHandler> handlers_;
};

}  // namespace vornak
