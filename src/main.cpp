/*
 * Hands the command line to MainApp and returns its exit code.
 */
#include "src/app.h"

int main(int argc, char** argv) {
  MainApp app;
  return app.Main(argc, argv);
}
