// The command-line program: boots the engine stand-in headless and runs the built parts of the game.
#include <cstdio>

int main()
{
    std::printf("varizeri\n");
    return 0;
}
