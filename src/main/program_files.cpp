/*
 * Hands out the list of the program's own files as a callback rather than as fixed paths.
 */
#include "main/program_files.h"

#include "modem/modem_params.h"
#include "store/phone_book.h"

namespace bluefern {

OwnFiles ProgramFiles(Files& files) {
  // The callback holds files by reference and runs after this function has returned. A file
  // missing from this list is not recognised as the program's own.
  return OwnFiles(files, [&files] {
    return std::vector<OwnFile>{
        {kPhoneBookName, "the phone book"},
        {files.ScratchPathFor(kPhoneBookName, kScratchName), "the phone book's scratch file"},
        {PhoneBookLockPath(files), "the phone book's lock"},
        {files.ScratchPathFor(kPhoneBookName, kIdentitiesName), "the entries' identities"},
        {files.ScratchPathFor(kPhoneBookName, kIdentitiesScratchName),
         "the entries' identities' scratch file"},
        {kModemParamsName, "the modem settings"},
        {files.ScratchPathFor(kModemParamsName, kModemScratchName),
         "the modem settings' scratch file"},
    };
  });
}

}  // namespace bluefern
