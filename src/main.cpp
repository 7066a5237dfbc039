/*
 * Hands control to run_app, whose result becomes the exit status.
 */
#include "lib/run.h"

int main() { return vyre::run_app(); }
