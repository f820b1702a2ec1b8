// The PE header's signing fields, and the certificate table with its
// signer's name read by OpenSSL (only read: whether to trust the signature
// is for Windows to judge).
#include "tool/inspect/authenticode.h"

#include <memory>

#ifndef __EMSCRIPTEN__
#include <openssl/bio.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#endif

#include "tool/common/names.h"

namespace placard {

namespace {

// WIN_CERTIFICATE: a 32-bit length (the header's 8 bytes included), the
// revision 2.0 and the type of PKCS#7 signed data.
constexpr std::size_t WIN_CERTIFICATE_HEADER = 8;
constexpr uint16_t WIN_CERT_REVISION_2_0 = 0x0200;
constexpr uint16_t WIN_CERT_TYPE_PKCS_SIGNED_DATA = 0x0002;
constexpr uint16_t PE32_MAGIC = 0x10B;
constexpr uint16_t PE32_PLUS_MAGIC = 0x20B;
constexpr std::size_t CERTIFICATE_DIRECTORY = 4;

uint16_t word16(std::span<const uint8_t> b, std::size_t at)
{
	return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

uint32_t word32(std::span<const uint8_t> b, std::size_t at)
{
	return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
	       static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The subjects of the signed data's signers, one line; empty when the
// signature cannot be read (always in WebAssembly, which has no OpenSSL:
// the studio names no signer).
#ifdef __EMSCRIPTEN__
std::string signerOf(std::span<const uint8_t>)
{
	return {};
}
#else
std::string signerOf(std::span<const uint8_t> der)
{
	const unsigned char *p = der.data();
	const std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(
	    d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())), PKCS7_free);
	if (!p7 || !PKCS7_type_is_signed(p7.get()))
		return {};
	const std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509) *)> signers(
	    PKCS7_get0_signers(p7.get(), nullptr, 0), [](STACK_OF(X509) * s) { sk_X509_free(s); });
	if (!signers)
		return {};
	std::string names;
	for (int i = 0; i < sk_X509_num(signers.get()); ++i) {
		const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
		if (!out ||
		    X509_NAME_print_ex(out.get(), X509_get_subject_name(sk_X509_value(signers.get(), i)), 0,
		                       XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB) < 0)
			return {};
		char *text = nullptr;
		const long n = BIO_get_mem_data(out.get(), &text);
		names += (names.empty() ? "" : "; ") + std::string(text, static_cast<std::size_t>(n));
	}
	return shown(names);
}
#endif

} // namespace

std::optional<PeSigningFields> peSigningFields(std::span<const uint8_t> pe)
{
	if (pe.size() < 0x40 || pe[0] != 'M' || pe[1] != 'Z')
		return std::nullopt;
	const std::size_t header = word32(pe, 0x3C);
	// The signature "PE\0\0", the file header of 20 bytes, the optional
	// header's magic.
	if (header > pe.size() || pe.size() - header < 24 + 2 || word32(pe, header) != 0x00004550)
		return std::nullopt;
	const std::size_t optional = header + 24;
	const uint16_t magic = word16(pe, optional);
	if (magic != PE32_MAGIC && magic != PE32_PLUS_MAGIC)
		return std::nullopt;
	const std::size_t directories = optional + (magic == PE32_MAGIC ? 96 : 112);
	const std::size_t countAt = directories - 4;
	const std::size_t entry = directories + 8 * CERTIFICATE_DIRECTORY;
	if (pe.size() < entry + 8 || word32(pe, countAt) <= CERTIFICATE_DIRECTORY)
		return std::nullopt;
	return PeSigningFields{optional + 64, entry};
}

std::optional<SignatureTable> readSignatureTable(std::span<const uint8_t> file,
                                                 const PeSigningFields &fields, std::size_t after,
                                                 std::string &problem)
{
	problem.clear();
	if (file.size() < fields.certificateEntryAt + 8)
		return std::nullopt;
	const std::size_t offset = word32(file, fields.certificateEntryAt);
	const std::size_t size = word32(file, fields.certificateEntryAt + 4);
	if (offset == 0 && size == 0)
		return std::nullopt;
	if (offset < after || offset % 8 != 0 || offset > file.size() || file.size() - offset != size) {
		problem = "its certificate table (" + std::to_string(size) + " bytes at " +
		          std::to_string(offset) +
		          ") is not one signature appended at the end behind the Package";
		return std::nullopt;
	}
	const std::span<const uint8_t> table = file.subspan(offset);
	const std::size_t length = size >= WIN_CERTIFICATE_HEADER ? word32(table, 0) : 0;
	if (length < WIN_CERTIFICATE_HEADER || length > size || size - length >= 8 ||
	    word16(table, 4) != WIN_CERT_REVISION_2_0 ||
	    word16(table, 6) != WIN_CERT_TYPE_PKCS_SIGNED_DATA) {
		problem = "its certificate table is not one Authenticode signature";
		return std::nullopt;
	}
	SignatureTable t;
	t.offset = offset;
	t.size = size;
	t.signer = signerOf(table.subspan(WIN_CERTIFICATE_HEADER, length - WIN_CERTIFICATE_HEADER));
	return t;
}

} // namespace placard
