#include <cstdio>

int main() {
    printf("tolvane: the game shell is not built yet\n");
    return 1;
}
