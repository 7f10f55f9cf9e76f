// zav: the engine and its demonstration game.
#include <cstdio>

int main(int, char**) {
    std::printf("zav: not yet\n");
    return 0;
}
