//Vexora site search for PHP: searches the word list $arrHitInfo ("word,FileID,Count,...",
//sorted by word) and the page list $arrFiles (FileID, FileName, date, Title, Keywords,
//Description, Text, Size, in FileID order) of webdata.php and writes the results where
//this file is included. Words are split by the same rules as the indexer.

//@include searchcore.part.php

vxr_run();
