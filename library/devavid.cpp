// The shared library Devavid is made of the archives of its areas; this unit gives it a body of its own.
namespace devavid {
const char* libraryName() {
    return "Devavid";
}
}  // namespace devavid
