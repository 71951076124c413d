/* Tokens: quoted texts, quotes glued to words, labels where an argument
   stands, keywords in any case. */
WRITETEXT "two words^"
WRITETEXT "glued"after
WRITETEXT ^ WRITETEXT a"b^
WRITETEXT "" WRITETEXT "^"
writetext "label: " "cased^"
WriteText
  "on the next line^"
WRITETEXT END
WRITETEXT "^"
END
/* expect:
two words
glued
a"b

cased
on the next line
END

*/
