#pragma once
// The supplier-group window's own work areas that the group list, the group's record sheet and its
// text read the members through. The supplier-group window implements it.

namespace vorovoz::output {

class GroupWorkAreas {
public:
    virtual ~GroupWorkAreas() = default;
    // LIEFGRP2.DBF, controlling order LGRP21.NTX (CODE + LIEFNAME).
    virtual int nLG2() const = 0;
    // LIEF.DBF, controlling order LIEF1.NTX (LIEFNAME).
    virtual int nLI() const = 0;
};

}  // namespace vorovoz::output
