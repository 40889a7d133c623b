// Protected secrets: passwords that the configuration stores are kept as
// "enc1:" + base64(nonce | AES-256-GCM ciphertext | tag) under the 32-byte key in
// <program folder>/secret.key. The key file is made at the first protection (mode
// 0640, group of the program folder). Readers accept a protected and a clear value
// alike. Error texts never contain the secret.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kProtectedSecretPrefix = "enc1:";

bool IsProtectedSecret(std::string_view value);

// The protected form of `clear`; nothing (and the reason in *error) when the key file
// cannot be read or made.
std::optional<std::string> ProtectSecret(std::string_view clear, std::string* error = nullptr);

// The clear text of a stored value: a value without the prefix is returned as it is.
// Nothing (and the reason in *error) for a damaged value, a value protected under
// another key, or a missing key file; a key file is never made here.
std::optional<std::string> UnprotectSecret(std::string_view stored, std::string* error = nullptr);

std::string SecretKeyPath();
