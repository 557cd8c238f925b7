#include "AppEntry.h"

int main(int argc, char* argv[]) { return AppEntry(argc, argv); }
