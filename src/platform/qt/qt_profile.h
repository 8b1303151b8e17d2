// The user profile on QSettings (INI format), under the organisation and application names of the
// program's registry key.
#pragma once

#include <memory>
#include <string>

#include "platform/profile.h"

class QSettings;

namespace vornak {

class QtProfile : public Profile {
 public:
  // iniPath empty: the user's standard location; otherwise that file (tests, portable installs).
  explicit QtProfile(const std::string& iniPath = std::string());
  ~QtProfile() override;
  int GetInt(const std::string& section, const std::string& entry, int defaultValue) override;
  void SetInt(const std::string& section, const std::string& entry, int value) override;
  std::string GetString(const std::string& section, const std::string& entry,
                        const std::string& defaultValue) override;
  void SetString(const std::string& section, const std::string& entry, const std::string& value) override;
  void Sync();

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace vornak
