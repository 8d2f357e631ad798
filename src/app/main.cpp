// crowdhop entry point (filled in as the game grows).
int main() { return 0; }
