// OvistoGUI: the operator's console of the Ovisto service (see console/ConsoleProgram.h).
#include "console/ConsoleProgram.h"

int main(int argc, char** argv) {
  return ovisto::console::RunOvistoGui(argc, argv);
}
