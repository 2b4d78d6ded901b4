// Linked with one library archive whole and the archives below it only (tests/CMakeLists.txt): the
// link fails when an object of the archive calls a folder above its own. Never run.
int main() {
    return 0;
}
