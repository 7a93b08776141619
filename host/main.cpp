/*
 * Starts the host and passes its result on as the exit code.
 */
#include "startup.h"

int main(int argc, char** argv)
{
    return orvanta::host::runHost(argc, argv);
}
