#pragma once
// A table an output opens for its own lookups: opened shared in a free work area with DBOPEN (which
// tells the user when that fails), given its index file as a window adds it (one found unfit, or
// noted to be built again, is built there where no other station holds a lock of the table; where
// it cannot be, the user is told why and when it will be), and closed again when the lookup table
// ends. The work area that was selected before is selected again after the open and after the close.
//
// GUI thread.

#include <string>

namespace vorovoz::output {

class LookupTable {
public:
    LookupTable(const std::string& table, const std::string& index);
    ~LookupTable();
    LookupTable(const LookupTable&) = delete;
    LookupTable& operator=(const LookupTable&) = delete;

    // False when the table or its index could not be opened (the user has been told): nothing is
    // looked up.
    bool ok() const { return area_ > 0; }
    int area() const { return area_; }
    // Seeks the key in the index; false when the table is not open or the key is not found.
    bool seek(const std::string& key);

private:
    int previous_;
    int area_ = 0;
};

}  // namespace vorovoz::output
