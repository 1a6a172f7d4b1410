// The result codes "r" that the game server answers with. 0 is success; 1 is passed over
// silently by the client; the others are shown to the player as the string-table text of the code.
#pragma once

enum ServerCode : int {
    kCodeOk = 0,
    // Nothing to give or to do: the client shows nothing.
    kCodeSilent = 1,
    kCodeBadArgument = 2,
    kCodeRealNameInvalid = 131,
    // The update gift of a newer version, offered with its address.
    kCodeUpdateOffered = 269,
    kCodePlayTimeOver = 304,
    kCodeBadSign = 601,
    kCodeMalformed = 602,
    kCodeTooLarge = 603,
    kCodeUnknownMessage = 604,
    kCodeServerError = 605,
    kCodeAlreadyTaken = 606,
    kCodeNotReached = 607,
    kCodeDailyLimit = 608,
    kCodeUnknownGiftCode = 609,
    kCodeGiftCodeUsedUp = 610,
    kCodeNoCloudSave = 611,
    kCodeClosed = 612,
    kCodeOperationRefused = 613,
};
