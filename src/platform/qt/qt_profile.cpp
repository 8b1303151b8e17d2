// QSettings behind the profile interface.
#include "platform/qt/qt_profile.h"

#include <QSettings>
#include <QString>

namespace vornak {

namespace {
// QSettings keeps its INI section [General] for keys outside any group (a group named General would be
// written as [%General]), so the profile's "General" entries live there.
QString Key(const std::string& section, const std::string& entry) {
  if (section == "General") return QString::fromStdString(entry);
  return QString::fromStdString(section) + "/" + QString::fromStdString(entry);
}
}  // namespace

QtProfile::QtProfile(const std::string& iniPath) {
  if (iniPath.empty())
    settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            "Local AppWizard-Generated Applications", "Vornak-2w");
  else
    settings_ = std::make_unique<QSettings>(QString::fromStdString(iniPath), QSettings::IniFormat);
}

QtProfile::~QtProfile() { settings_->sync(); }

int QtProfile::GetInt(const std::string& section, const std::string& entry, int defaultValue) {
  bool ok = false;
  int v = settings_->value(Key(section, entry), defaultValue).toInt(&ok);
  return ok ? v : defaultValue;
}

void QtProfile::SetInt(const std::string& section, const std::string& entry, int value) {
  settings_->setValue(Key(section, entry), value);
}

std::string QtProfile::GetString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue) {
  return settings_->value(Key(section, entry), QString::fromStdString(defaultValue)).toString().toStdString();
}

void QtProfile::SetString(const std::string& section, const std::string& entry, const std::string& value) {
  settings_->setValue(Key(section, entry), QString::fromStdString(value));
}

void QtProfile::Sync() { settings_->sync(); }

}  // namespace vornak
