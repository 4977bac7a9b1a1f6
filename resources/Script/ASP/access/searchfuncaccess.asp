   ' Vexora site search for ASP with the Access database: reads the rows of the searched
   ' words and of their pages from IndexData.mdb with bound parameters, hands them to the
   ' search core (server-side JScript above) and writes the results where the file is included.
   Dim vxrQuery, vxrPage, vxrConnection, vxrCommand, vxrRecords, vxrKey, vxrId, vxrTotal, vxrSql
   vxrQuery = Request.QueryString("q") & ""
   vxrPage = Request.QueryString("p") & ""
   If Len(Trim(vxrQuery)) > 0 Then
      Set vxrConnection = Server.CreateObject("ADODB.Connection")
      vxrConnection.Open "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" & Server.MapPath("IndexData.mdb")
      Set vxrRecords = vxrConnection.Execute("SELECT COUNT(*) FROM IndexData")
      vxrTotal = vxrRecords(0).Value
      vxrRecords.Close
      VxrDbReset vxrTotal
      For Each vxrKey In Split(VxrQueryKeys(vxrQuery), vbLf)
         If Len(vxrKey) > 0 Then
            Set vxrCommand = Server.CreateObject("ADODB.Command")
            Set vxrCommand.ActiveConnection = vxrConnection
            vxrCommand.CommandText = "SELECT FileID, [Count] FROM WordList WHERE Word = ? ORDER BY FileID"
            vxrCommand.Parameters.Append vxrCommand.CreateParameter("word", 202, 1, 255, vxrKey)
            Set vxrRecords = vxrCommand.Execute
            Do While Not vxrRecords.EOF
               VxrDbAddHit vxrKey, vxrRecords("FileID").Value, vxrRecords("Count").Value
               vxrRecords.MoveNext
            Loop
            vxrRecords.Close
         End If
      Next
      vxrSql = "SELECT FileID, FileName, LastModified, Title, Keywords, Description, [Text], [Size] FROM IndexData"
      Set vxrCommand = Server.CreateObject("ADODB.Command")
      Set vxrCommand.ActiveConnection = vxrConnection
      If VxrSearchesField() Then
         ' A search in one field reads that field of every page.
         vxrCommand.CommandText = vxrSql & " ORDER BY FileID"
         Set vxrRecords = vxrCommand.Execute
         Do While Not vxrRecords.EOF
            VxrAddRecord vxrRecords
            vxrRecords.MoveNext
         Loop
         vxrRecords.Close
      Else
         vxrCommand.CommandText = vxrSql & " WHERE FileID = ?"
         vxrCommand.Parameters.Append vxrCommand.CreateParameter("id", 3, 1, 4, 0)
         For Each vxrId In Split(VxrDbFileIds(), ",")
            If Len(vxrId) > 0 Then
               vxrCommand.Parameters(0).Value = CLng(vxrId)
               Set vxrRecords = vxrCommand.Execute
               If Not vxrRecords.EOF Then VxrAddRecord vxrRecords
               vxrRecords.Close
            End If
         Next
      End If
      vxrConnection.Close
      Set vxrConnection = Nothing
      VxrDbFinish
      Response.Write VxrServerPage(vxrQuery, vxrPage, Request.ServerVariables("SCRIPT_NAME") & "", InternetSearchURL & "")
   End If

   Sub VxrAddRecord(records)
      Dim modified
      modified = ""
      If Not IsNull(records("LastModified").Value) Then modified = FormatDateTime(records("LastModified").Value, 2)
      VxrDbAddFile records("FileID").Value, records("FileName").Value & "", modified, records("Title").Value & "", _
         records("Keywords").Value & "", records("Description").Value & "", records("Text").Value & "", records("Size").Value
   End Sub
