#pragma once
#include <memory>

#include "platform/storage/Record.h"

namespace tuvik {

// The saved game: the one record kept between launches (SaveGame.dat, through SSaveLoad).
class SGamePackageSave : public Record {
public:
    // The process-wide record, created by the first GetInstance(). The save module holds it only
    // weakly, so nothing dangles when a test resets the process state.
    static std::shared_ptr<SGamePackageSave> current;

    // Whether the microphone explanation was shown in an earlier run.
    bool m_IsMicrophoneShow = false;

    // Creates the record with its defaults when there is none and attaches it to SSaveLoad; only a
    // newly created record is attached.
    static SGamePackageSave& GetInstance();

    void Fields(FieldVisitor& v) override { v("m_IsMicrophoneShow", m_IsMicrophoneShow); }
};

}  // namespace tuvik
