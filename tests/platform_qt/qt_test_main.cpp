// Entry point of the tests of the Qt side of the platform (see
// support/run_qt_tests.h).

#include "support/run_qt_tests.h"

int main(int argc, char** argv) {
  return RunQtTests(argc, argv);
}
