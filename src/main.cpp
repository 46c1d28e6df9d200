#include "startup/run_app.h"

int main() { return velmora::app_main(); }
