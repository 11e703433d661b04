#include "ProgramMain.h"

int main(int argc, char** argv)
{
    return vn::program::run(argc, argv);
}
