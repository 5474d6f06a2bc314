#pragma once

// The settings window's fixed texts, with this platform's wording.

#include <string_view>

namespace zeltara::texts {

inline constexpr std::string_view keyringNote =
    "The key and saved PDF passwords are kept in the system keyring (items “Zelt: …”), readable by Zelt and its "
    "command-line tool only.";
// Before anything is saved into a keyring that may still refuse it, no place is named.
inline constexpr std::string_view notSavedNote =
    "The key and saved PDF passwords are not saved yet; once Save has stored them, this says where they are kept.";
inline constexpr std::string_view environmentKeyNote =
    "The key comes from the environment variable OPENAI_API_KEY and is not saved yet; once Save has stored it, "
    "this says where it is kept.";
inline constexpr std::string_view keychainBlocked =
    "A saved key exists in the system keyring, but this copy of Zelt is not on its access list (it was signed "
    "differently). Enter the key again to store it for this copy.";
inline constexpr std::string_view chatNote =
    "The assistant gets read-only tools: SQL over the database, full-text search, a page reader and a chart maker. "
    "Requests are sent with store: false, so OpenAI keeps no conversation. With history on, the text of your "
    "conversations (never audio) is saved as files in Zelt/Data/chats.";
inline constexpr std::string_view voiceNote =
    "In a voice conversation, microphone audio is streamed to OpenAI only while the session is active, using your "
    "API key. The voice assistant has the same read-only tools as typed chat. Audio is never written to disk.";
inline constexpr std::string_view passwordsTip = "Stored only on this computer, in the system keyring";
inline constexpr std::string_view passwordsNotSavedTip = "Stored only on this computer";
inline constexpr std::string_view passwordsNote =
    "Passwords written in file names (e.g. “…-password-is-xyz.pdf”) are tried automatically.";
inline constexpr std::string_view backupNote =
    "A single backup file of your whole Medical folder (documents, imaging, database, chats, the app). Optional "
    "AES-256 password. Store it on an external drive.";
// With "Zelt_ROOT" set, Zelt would start again on the same folder whatever is chosen.
inline constexpr std::string_view folderFromEnvironment =
    "The environment variable Zelt_ROOT sets the folder for this run, and Zelt would start again on it whatever "
    "you chose. To change the folder, start Zelt without Zelt_ROOT.";
inline constexpr std::string_view changeFolderMessage =
    "Choose the folder that holds your health records. Zelt restarts to open it.";
// The rebuild waits for the writer to be free rather than running beside another job.
inline constexpr std::string_view rebuildRefused =
    "The index can be rebuilt once the scan, processing, import or backup that is running has finished.";
// Without an open library there is no index to rebuild.
inline constexpr std::string_view rebuildWithoutLibrary = "The index can be rebuilt once a library is open.";

}  // namespace zeltara::texts
