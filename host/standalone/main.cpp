// The standalone program "ampora-standalone".

#include "host/standalone/standalone_application.h"

int main(int argc, char** argv) { return VL::ORA::STANDALONE::runStandalone(argc, argv); }
