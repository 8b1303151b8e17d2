// Persistent user settings by section and entry; QSettings in the programs, in memory in tests.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace vornak {

class Profile {
 public:
  virtual ~Profile() = default;
  virtual int GetInt(const std::string& section, const std::string& entry, int defaultValue) = 0;
  virtual void SetInt(const std::string& section, const std::string& entry, int value) = 0;
  virtual std::string GetString(const std::string& section, const std::string& entry,
                                const std::string& defaultValue) = 0;
  virtual void SetString(const std::string& section, const std::string& entry, const std::string& value) = 0;
};

class MemoryProfile : public Profile {
 public:
  int GetInt(const std::string& section, const std::string& entry, int defaultValue) override {
    auto it = ints_.find({section, entry});
    return it == ints_.end() ? defaultValue : it->second;
  }
  void SetInt(const std::string& section, const std::string& entry, int value) override {
    ints_[{section, entry}] = value;
  }
  std::string GetString(const std::string& section, const std::string& entry,
                        const std::string& defaultValue) override {
    auto it = strings_.find({section, entry});
    return it == strings_.end() ? defaultValue : it->second;
  }
  void SetString(const std::string& section, const std::string& entry, const std::string& value) override {
    strings_[{section, entry}] = value;
  }
  bool HasInt(const std::string& section, const std::string& entry) const {
    return ints_.count({section, entry}) > 0;
  }

 private:
  std::map<std::pair<std::string, std::string>, int> ints_;
  std::map<std::pair<std::string, std::string>, std::string> strings_;
};

}  // namespace vornak
