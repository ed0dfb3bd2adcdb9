// The program's entry: the command line becomes the game's word list, and the game runs.

#include "AppMain.h"
#include "CommandLine.h"

int main(int argc, char** argv)
{
    CommandLine line(JoinArguments(argc, argv).c_str());
    return AppMain(line.count, line.words);
}
