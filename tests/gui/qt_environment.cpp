// The QApplication of the GUI tests, as a test environment: a static one would be destroyed after
// the Qt globals it still uses.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <memory>

namespace vornak::testing_gui {

namespace {

std::unique_ptr<QApplication> app;

class QtEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { app.reset(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QApplication& Application() {
  if (!app) {
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
    // The offscreen platform says this for every window; it only hides what matters.
    static const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          if (text.contains("propagateSizeHints")) return;
          if (previous)
            previous(type, context, text);
          else
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        });
  }
  return *app;
}

}  // namespace vornak::testing_gui
