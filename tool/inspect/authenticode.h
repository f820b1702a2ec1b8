// Authenticode, as far as `placard verify` needs it: a Windows announcement
// signed once its Package is appended (as the README says to sign one)
// differs from what placard wrote only where signing writes: the PE
// checksum, the certificate table's entry in the header, and the
// certificate table appended at the end. Included by verify.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace placard {

// Where signing writes in a PE file's header: the checksum (4 bytes) and
// the certificate table's entry among the data directories (8 bytes: the
// table's file offset and its size).
struct PeSigningFields {
	std::size_t checksumAt = 0;
	std::size_t certificateEntryAt = 0;
};

// The fields of the PE file `pe`; nothing when it is none (or its header
// is cut short).
std::optional<PeSigningFields> peSigningFields(std::span<const uint8_t> pe);

// A signed file's certificate table, as its header's entry names it.
struct SignatureTable {
	std::size_t offset = 0; // from the file's start; the Package ends here
	std::size_t size = 0;   // to the file's end
	std::string signer;     // the signer's certificate's subject, shown; empty when unreadable
};

// The table that `file`'s entry at `fields` names, when it is an
// Authenticode signature as signing tools append it: at a multiple of 8
// bytes, no earlier than `after` (the end of the player), running to the
// file's end, one WIN_CERTIFICATE of PKCS#7 signed data; else why not in
// `problem`, or nothing at all when the entry is empty (no signature).
std::optional<SignatureTable> readSignatureTable(std::span<const uint8_t> file,
                                                 const PeSigningFields &fields, std::size_t after,
                                                 std::string &problem);

} // namespace placard
