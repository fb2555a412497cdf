// Text in code page 437, as the listings and the header texts hold it,
// decoded for the page: bytes below 0x80 are ASCII, those from 0x80 up the
// code page's letters, symbols and box drawing.
"use strict";

const CP437_HIGH =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐" +
  "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// The characters of `bytes` (a Uint8Array), as a string.
function decodeCp437(bytes) {
  const codes = new Uint16Array(bytes.length);
  for (let i = 0; i < bytes.length; i++) {
    const b = bytes[i];
    codes[i] = b < 0x80 ? b : CP437_HIGH.charCodeAt(b - 0x80);
  }
  return new TextDecoder("utf-16le").decode(codes);
}
