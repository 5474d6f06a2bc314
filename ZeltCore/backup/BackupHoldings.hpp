#pragma once

namespace zelt::Backup {

struct Manifest;

// What a backup holds besides the documents and Zelt's data, by the files its manifest lists:
// a backup made with imaging or the health export allowed holds neither when the folder had
// none. What the program's copy carries (its sample library) is none of the user's.
struct Holdings {
    bool imaging = false;       // a disc's index file outside Zelt's folders
    bool healthExport = false;  // the phone's health export
    bool app = false;           // a copy of the program

    bool operator==(const Holdings&) const = default;
};

Holdings holdingsOf(const Manifest& manifest);

}  // namespace zelt::Backup
