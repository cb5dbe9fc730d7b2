#include <cstdio>

int main() { std::puts("dendrix-cli"); return 0; }
