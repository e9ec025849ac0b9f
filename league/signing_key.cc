/*
 * Holds this BBS's Ed25519 signing key through OpenSSL, and checks signatures against members' raw
 * public keys. SigningKey is made from a fresh key, a raw seed, or a PEM text; it writes its own
 * PEM, gives up its raw public key, and signs bytes. CreateLeagueKeyFile writes a new key file,
 * readable only by its owner, and flushes it. LoadLeagueKey and LeagueKeyFaults both read that
 * file through ReadKeyFile. The first throws on a bad key; the second lists what is wrong with it,
 * including a mode that others can read.
 */
#include "league/signing_key.h"

#include <fcntl.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "gamedata/game_folder.h"
#include "gamedata/system_error.h"
#include "gamedata/write_hook.h"

namespace kt {

namespace {

constexpr size_t kMaxKeyFileBytes = 4096;

// Deleters so that BIOs and digest contexts are freed on every return and throw.
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// A key file never asks for a pass phrase (a door runs unattended).
int NoPassPhrase(char*, int, int, void*) { return -1; }

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

SigningKey SigningKey::Generate() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (!key) throw std::runtime_error("cannot make an Ed25519 key (OpenSSL)");
  return SigningKey(key);
}

SigningKey SigningKey::FromSeed(std::string_view seed) {
  // A seed of any size other than an Ed25519 private key's makes OpenSSL return null, which
  // becomes invalid_argument.
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(seed), seed.size());
  if (!key) throw std::invalid_argument("an Ed25519 seed is 32 bytes");
  return SigningKey(key);
}

std::optional<SigningKey> SigningKey::FromPem(const std::string& pem, std::string& why) {
  Bio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  EVP_PKEY* key = in ? PEM_read_bio_PrivateKey(in.get(), nullptr, NoPassPhrase, nullptr) : nullptr;
  if (!key) {
    why = "holds no private key";
    return std::nullopt;
  }
  if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
    // A key of another type is freed here, because no SigningKey takes ownership of it.
    EVP_PKEY_free(key);
    why = "holds a private key that is not an Ed25519 key";
    return std::nullopt;
  }
  return SigningKey(key);
}

std::string SigningKey::Pem() const {
  Bio out(BIO_new(BIO_s_mem()));
  // No cipher is given, so the PEM is written unencrypted, to match NoPassPhrase on reading.
  if (!out || PEM_write_bio_PrivateKey(out.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    throw std::runtime_error("cannot write the key (OpenSSL)");
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  // The BIO's data is copied out before `out` frees it.
  return std::string(data, static_cast<size_t>(size));
}

LeaguePublicKey SigningKey::Public() const {
  LeaguePublicKey key;
  size_t size = key.Bytes.size();
  if (EVP_PKEY_get_raw_public_key(key_.get(), key.Bytes.data(), &size) != 1 || size != kPublicKeySize)
    throw std::runtime_error("cannot read the public key (OpenSSL)");
  return key;
}

std::string SigningKey::Sign(std::string_view bytes) const {
  DigestContext context(EVP_MD_CTX_new());
  unsigned char signature[kSignatureSize];
  size_t size = sizeof signature;
  // Ed25519 signs in one shot with no separate digest, so EVP_DigestSign takes all the bytes and
  // the digest argument is null.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
      EVP_DigestSign(context.get(), signature, &size, Bytes(bytes), bytes.size()) != 1 || size != kSignatureSize)
    throw std::runtime_error("cannot sign (OpenSSL)");
  return std::string(reinterpret_cast<const char*>(signature), size);
}

bool SignatureHolds(const LeaguePublicKey& key, std::string_view bytes, std::string_view signature) {
  // A signature of the wrong size is refused before OpenSSL is called. Any OpenSSL failure also
  // gives false.
  if (signature.size() != kSignatureSize) return false;
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> public_key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.Bytes.data(), key.Bytes.size()), EVP_PKEY_free);
  DigestContext context(EVP_MD_CTX_new());
  return public_key && context &&
         EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, public_key.get()) == 1 &&
         EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(bytes), bytes.size()) == 1;
}

std::optional<SigningKey> CreateLeagueKeyFile() {
  const GameFolder folder(".");
  // Returns nullopt, without making a key, when the file already exists under any spelling of its
  // name. Either the case-blind search finds another spelling, or the exact name exists.
  if (folder.FindIgnoringCase(kLeagueKeyName) != kLeagueKeyName || folder.Stat(kLeagueKeyName)) return std::nullopt;
  const SigningKey key = SigningKey::Generate();
  const std::string pem = key.Pem();
  BeforeFileWrite();
  ScopedFd out{folder.CreateNew(kLeagueKeyName, O_WRONLY)};
  // A failed create, for example because another run created the file first, gives nullopt.
  if (out.fd < 0) return std::nullopt;
  try {
    // Only its owner reads it: the key speaks for this BBS.
    if (::fchmod(out.fd, 0600) != 0) ThrowErrno("cannot set the permissions of " + std::string(kLeagueKeyName));
    WriteWhole(out.fd, pem.data(), pem.size(), -1, kLeagueKeyName);
    if (::fsync(out.fd) != 0) ThrowErrno("cannot write " + std::string(kLeagueKeyName));
  } catch (...) {
    // A partly written key file is removed, so the next keygen finds no file and can start again.
    folder.Remove(kLeagueKeyName);
    throw;
  }
  // The folder is synced after the file's own fsync, so the file's name also survives a crash.
  folder.Sync();
  return key;
}

namespace {

// The key file's name, its bytes and its mode; throws std::runtime_error
// with what is wrong.
struct KeyFile {
  std::string Name;
  std::string Pem;
  mode_t Mode = 0;
};
KeyFile ReadKeyFile() {
  const GameFolder folder(".");
  KeyFile f;
  f.Name = folder.FindIgnoringCase(kLeagueKeyName);
  std::optional<std::string> pem;
  try {
    // The file is opened under whatever case its name has on disk.
    ScopedFd in{folder.OpenExisting(f.Name, O_RDONLY)};
    if (in.fd < 0) throw std::runtime_error(f.Name + " is missing: KTLEAGUE keygen makes this BBS's signing key");
    struct stat st {};
    // If fstat fails, Mode stays 0, and LeagueKeyFaults reports no permission fault.
    if (::fstat(in.fd, &st) == 0) f.Mode = st.st_mode & 07777;
    pem = ReadToEnd(in.fd, kMaxKeyFileBytes);
  } catch (const std::system_error& e) {
    // System errors are rethrown with the file's name in front.
    throw std::runtime_error(f.Name + " cannot be read: " + e.what());
  }
  // No text means the file could not be read whole within kMaxKeyFileBytes.
  if (!pem) throw std::runtime_error(f.Name + " cannot be read whole");
  f.Pem = *pem;
  return f;
}

}  // namespace

SigningKey LoadLeagueKey() {
  const KeyFile f = ReadKeyFile();
  std::string why;
  std::optional<SigningKey> key = SigningKey::FromPem(f.Pem, why);
  if (!key) throw std::runtime_error(f.Name + " " + why + ": KTLEAGUE keygen makes this BBS's signing key");
  return *key;
}

std::vector<std::string> LeagueKeyFaults() {
  std::vector<std::string> faults;
  KeyFile f;
  try {
    f = ReadKeyFile();
  } catch (const std::exception& e) {
    std::string text = e.what();
    const size_t blank = text.find(' ');
    // The message's first word is dropped: it is the file's name, and the list reads as faults of
    // that file.
    faults.push_back(blank == std::string::npos ? text : text.substr(blank + 1));
    return faults;
  }
  std::string why;
  if (!SigningKey::FromPem(f.Pem, why)) faults.push_back(why);
  // Any group or other permission bit counts. Mode 0644 is shown as "644".
  if ((f.Mode & (S_IRWXG | S_IRWXO)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(f.Mode & 0777));
    faults.push_back(std::string("may be read by other users (mode ") + mode + "): chmod 600 " + f.Name +
                     " keeps this BBS's signing key to itself");
  }
  return faults;
}

}  // namespace kt
