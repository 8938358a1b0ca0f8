#pragma once

// Why a file could not be opened, in the words a user needs.
enum class OpenFailure {
    None,
    NotFound,     // no file by that name
    Folder,       // the name is a folder's
    NoPermission, // the user may not read it
    NotRegular,   // a named pipe, a device or a socket
    Unreadable,   // reading failed, or the open was cancelled
    Empty,
    NotMp3, // no MP3 audio that libmpg123 can decode
};
