/*
 * Hands the command line to mirovox::_Main and returns its status.
 */
#include "app/App.h"

int main(int argc, char** argv) { return mirovox::_Main(argc, argv); }
