// model/news_actions.cpp: the stored form of a node's news actions.
#include "model/news_actions.h"

#include "storage/filer/qs_reader.h"
#include "storage/filer/qs_writer.h"

namespace qs {

void TNewsActions::Write(TQSWriter& writer) const {
  writer.WriteListBegin();
  writer.WriteBoolProp("F_READ", SetRead);
  writer.WriteBoolProp("F_FLAG", SetFlag);
  writer.WriteBoolProp("F_OFFLINEHTML", SetOfflineHTML);
  writer.WriteBoolProp("F_WATCH", SetWatch);
  writer.WriteBoolProp("F_DELETED", SetDeleted);
  writer.WriteBoolProp("CG_COLORS", ColorUse);
  writer.WriteTextProp("CG_NAME", ColorGroup);
  writer.WriteBoolProp("SF_SHOWPOPUP", ShowPopup);
  writer.WriteBoolProp("SF_SUMMARY", ShowSummary);
  writer.WriteBoolProp("SF_SHOWTICKER", ShowTicker);
  writer.WriteBoolProp("SF_PLAYSOUND", PlaySound);
  writer.WriteTextProp("SF_PLAYSOUNDFILENAME", PlaySoundFileName);
  writer.WriteBoolProp("SF_PRONOUNCE", Pronounce);
  writer.WriteBoolProp("ENC_DOWNLOAD", AttDownload);
  writer.WriteBoolProp("FAV_COPY", FavCopy);
  writer.WriteGuidProp("FAV_NAME", FavTarget);
  writer.WriteBoolProp("OUT_COPY", OutCopy);
  writer.WriteGuidProp("OUT_NAME", OutTarget);
  writer.WriteBoolProp("EMAIL_SEND", EmailSend);
  writer.WriteTextProp("EMAIL_TO", EmailAddress);
  writer.WriteBoolProp("EMAIL_ASATT", EmailAsAttachment);
  writer.WriteBoolProp("PRN_MESSAGE", PrintMessage);
  writer.WriteBoolProp("PRG_RUN", PrgRun);
  writer.WriteTextProp("PRG_COMMAND", PrgCommand);
  writer.WriteBoolProp("PRG_MIN", PrgRunMinimized);
  writer.WriteBoolProp("PRG_WAIT", PrgWait);
  writer.WriteListEnd();
}

bool TNewsActions::ReadProperty(const std::string& name, TQSReader& reader) {
  if (name == "FLAGS") {
    const int32_t flags = reader.ReadInteger();
    ShowPopup = (flags & 1) != 0;
    ShowSummary = (flags & 2) != 0;
    ShowTicker = (flags & 4) != 0;
    return true;
  }
  if (name != "ACTIONS") {
    return false;
  }
  reader.ReadObject([&] { Reset(); },
                    [&](const std::string& key) {
                      bool* flag = nullptr;
                      std::string* text = nullptr;
                      TGuid* guid = nullptr;
                      if (key == "F_READ")
                        flag = &SetRead;
                      else if (key == "F_FLAG")
                        flag = &SetFlag;
                      else if (key == "F_OFFLINEHTML")
                        flag = &SetOfflineHTML;
                      else if (key == "F_WATCH")
                        flag = &SetWatch;
                      else if (key == "F_DELETED")
                        flag = &SetDeleted;
                      else if (key == "CG_COLORS")
                        flag = &ColorUse;
                      else if (key == "CG_NAME")
                        text = &ColorGroup;
                      else if (key == "SF_SHOWPOPUP")
                        flag = &ShowPopup;
                      else if (key == "SF_SUMMARY")
                        flag = &ShowSummary;
                      else if (key == "SF_SHOWTICKER")
                        flag = &ShowTicker;
                      else if (key == "SF_PLAYSOUND")
                        flag = &PlaySound;
                      else if (key == "SF_PLAYSOUNDFILENAME")
                        text = &PlaySoundFileName;
                      else if (key == "SF_PRONOUNCE")
                        flag = &Pronounce;
                      else if (key == "ENC_DOWNLOAD")
                        flag = &AttDownload;
                      else if (key == "FAV_COPY")
                        flag = &FavCopy;
                      else if (key == "FAV_NAME")
                        guid = &FavTarget;
                      else if (key == "OUT_COPY")
                        flag = &OutCopy;
                      else if (key == "OUT_NAME")
                        guid = &OutTarget;
                      else if (key == "EMAIL_SEND")
                        flag = &EmailSend;
                      else if (key == "EMAIL_TO")
                        text = &EmailAddress;
                      else if (key == "EMAIL_ASATT")
                        flag = &EmailAsAttachment;
                      else if (key == "PRN_MESSAGE")
                        flag = &PrintMessage;
                      else if (key == "PRG_RUN")
                        flag = &PrgRun;
                      else if (key == "PRG_COMMAND")
                        text = &PrgCommand;
                      else if (key == "PRG_MIN")
                        flag = &PrgRunMinimized;
                      else if (key == "PRG_WAIT")
                        flag = &PrgWait;
                      if (flag != nullptr) {
                        *flag = reader.ReadBoolean();
                      } else if (text != nullptr) {
                        *text = reader.ReadUtf8();
                      } else if (guid != nullptr) {
                        reader.ReadGuid(*guid);
                      }
                    });
  return true;
}

} // namespace qs
